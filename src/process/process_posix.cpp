#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/host_events.h"
#include "core/stop_wait.h"
#include "core/system_reason.h"
#include "core/termination.h"
#include "process/process.h"

namespace bw::platform {
namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
constexpr int kError = STDERR_FILENO;
// The bytes of one key (an arrow key, a function key) arrive together; what
// follows the first byte within this time belongs to the same key.
constexpr int kKeyTailMs = 30;

void RecordTerminationRequest(int signal) { bw::RequestTermination(signal); }
// The stop itself happens between lines or in a wait (core/host_events.h),
// where drawing and changing the terminal are safe; here it is only recorded.
void RecordStopRequest(int) { bw::RequestStop(); }

class HostProcess;
// The process services whose break checking is off, for the handler of SIGCONT.
HostProcess* continuedProcess = nullptr;
void TakeTerminalOnContinue(int signal);

// Holds `signals` off for as long as it lives, then puts the mask back.
class HeldSignals {
 public:
  explicit HeldSignals(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : signals) sigaddset(&set, signal);
    held_ = sigprocmask(SIG_BLOCK, &set, &before_) == 0;
  }
  ~HeldSignals() {
    if (held_) sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_{};
  bool held_ = false;
};

// A signal disposition that was replaced for the run, to be put back at its end.
struct SavedSignal {
  int signal = 0;
  struct sigaction previous {};
  bool replaced = false;
};

// How a handler meets a call that its signal interrupts.
enum class Interrupted { kRestart, kReturn };

void Replace(SavedSignal& saved, void (*handler)(int), Interrupted interrupted = Interrupted::kRestart) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A request to terminate makes a blocked call return (every read and write
  // is repeated after EINTR anyway), so that no wait outlives it; the other
  // handlers let the interrupted call go on.
  action.sa_flags = interrupted == Interrupted::kRestart ? SA_RESTART : 0;
  saved.replaced = sigaction(saved.signal, &action, &saved.previous) == 0;
}

// A program started with a terminating signal ignored (nohup) keeps ignoring it.
void ReplaceUnlessIgnored(SavedSignal& saved, void (*handler)(int), Interrupted interrupted) {
  struct sigaction current {};
  if (sigaction(saved.signal, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN) return;
  Replace(saved, handler, interrupted);
}

// One of the other signals that would end the program is handled only where
// its default action is in force: one ignored at the start (nohup, a
// scheduler) stays ignored, and a handler in place before the program's own
// code (a profiler's) is left to it.
void ReplaceIfDefault(SavedSignal& saved, void (*handler)(int)) {
  struct sigaction current {};
  if (sigaction(saved.signal, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  Replace(saved, handler, Interrupted::kReturn);
}

void PutBack(SavedSignal& saved) {
  if (!saved.replaced) return;
  sigaction(saved.signal, &saved.previous, nullptr);
  saved.replaced = false;
}

bool InForegroundOf(int terminal) { return isatty(terminal) == 1 && tcgetpgrp(terminal) == getpgrp(); }

// Waits up to `timeoutMs` for input; true when a byte can be read.
bool InputWaiting(int timeoutMs, bool& inputGone) {
  pollfd input{kInput, POLLIN, 0};
  const int ready = poll(&input, 1, timeoutMs);
  if (ready < 0) {
    inputGone = errno != EINTR;
    return false;
  }
  if (ready == 0) return false;
  if ((input.revents & POLLIN) != 0) return true;
  inputGone = true;  // hung up, or no longer a usable descriptor
  return false;
}

// Reads and drops whatever arrives until the input has been quiet for `quietMs`.
void DiscardUntilQuiet(int quietMs) {
  char bytes[64];
  bool inputGone = false;
  while (InputWaiting(quietMs, inputGone)) {
    if (read(kInput, bytes, sizeof bytes) <= 0) return;
  }
}

class HostProcess final : public Process {
 public:
  explicit HostProcess(bw::HostEvents* events)
      : events_(events),
        outputIsConsole_(isatty(kOutput) == 1),
        inputIsConsole_(isatty(kInput) == 1),
        errorIsConsole_(isatty(kError) == 1) {}
  ~HostProcess() override { RestoreBreakChecking(); }

  bool StandardOutputIsConsole() const override { return outputIsConsole_; }
  bool StandardInputIsConsole() const override { return inputIsConsole_; }
  bool StandardErrorIsConsole() const override { return errorIsConsole_; }

  void SwitchBreakCheckingOff() override {
    if (switchedOff_) return;
    switchedOff_ = true;
    Replace(interrupt_, SIG_IGN);
    Replace(quit_, SIG_IGN);
    Replace(brokenPipe_, SIG_IGN);
    ReplaceUnlessIgnored(terminate_, RecordTerminationRequest, Interrupted::kReturn);
    ReplaceUnlessIgnored(hangUp_, RecordTerminationRequest, Interrupted::kReturn);
    ending_.clear();
    for (const int signal : bw::EndingSignals()) {
      if (signal != SIGTERM && signal != SIGHUP) ending_.push_back({signal});
    }
    for (SavedSignal& saved : ending_) ReplaceIfDefault(saved, RecordTerminationRequest);
    // A write beyond the file-size limit then fails (EFBIG) and is reported
    // as the full disk it amounts to, instead of killing the run mid-block.
    Replace(fileSizeLimit_, SIG_IGN);
    // A stop (SIGTSTP) gives the terminal back first; the terminal's own
    // Ctrl-Z is off, but kill -TSTP and a shell's stop of the job come.
    ReplaceUnlessIgnored(stop_, RecordStopRequest, Interrupted::kReturn);
    if (events_ != nullptr) events_->SetStopper([this] { StopNow(); });
    const HeldSignals held{SIGCONT};
    TakeTerminal();
    continuedProcess = this;
    Replace(continue_, TakeTerminalOnContinue);
  }

  void RestoreBreakChecking() override {
    if (!switchedOff_) return;
    switchedOff_ = false;
    {
      // Should the run have been moved to the background meanwhile (stopped
      // by a signal from elsewhere, then continued with bg), the change back
      // would stop the job; with SIGTTOU held off it goes through, and the
      // terminal gets the modes that were its own.
      const HeldSignals held{SIGCONT, SIGTTOU};
      PutBack(continue_);
      continuedProcess = nullptr;
      if (events_ != nullptr) events_->SetStopper(nullptr);
      PutBack(stop_);
      if (modesChanged_) {
        // Keys typed while they were off would reach the shell as a command
        // (a Ctrl-D there ends it): they are discarded with the change back.
        while (tcsetattr(kInput, TCSAFLUSH, &foundModes_) != 0 && errno == EINTR) {
        }
        modesChanged_ = false;
      }
    }
    PutBack(fileSizeLimit_);
    for (SavedSignal& saved : ending_) PutBack(saved);
    PutBack(hangUp_);
    PutBack(terminate_);
    PutBack(brokenPipe_);
    PutBack(quit_);
    PutBack(interrupt_);
    // A stop asked for once no line, wait or prompt was left to carry it out
    // (as the notes were written) comes now, with the terminal back as found.
    if (bw::StopRequested()) {
      bw::ForgetStopRequest();
      raise(SIGTSTP);
    }
  }

  // A standard output that stalls gives way to a request to terminate, as
  // the Console's writes do; the byte is then dropped.
  void WriteDirect(char byte) override {
    ssize_t written = 0;
    do {
      if (!bw::WaitUnlessStopped(kOutput, bw::ReadyFor::kWriting)) return;
    } while ((written = write(kOutput, &byte, 1)) < 0 && errno == EINTR);
    // A closed pipe is the reader's choice (`| head -1`); a full disk or an
    // I/O error loses the report, which a person should then be told.
    if (written < 0 && errno != EPIPE && lostBecause_ == 0) lostBecause_ = errno;
  }

  std::string WhyDirectOutputLost() const override {
    return lostBecause_ == 0 ? std::string() : bw::ErrnoReason(lostBecause_);
  }

  void WaitForKey(const std::function<void()>& whileWaiting) override {
    tcflush(kInput, TCIFLUSH);
    bool inputGone = false;
    while (bw::PendingTermination() == 0 && !inputGone) {
      // A stop at the prompt; the screen is painted anew just below.
      bw::CarryOutRequestedStop(events_);
      // A shell's fg of a job that is running sends no signal: the key is
      // read without echo and alone only once the terminal's modes are off.
      if (switchedOff_ && !modesChanged_) {
        const HeldSignals held{SIGCONT};
        TakeTerminal();
      }
      if (whileWaiting) whileWaiting();
      if (!InputWaiting(kKeyWaitSliceMs, inputGone)) continue;
      char key = 0;
      const ssize_t got = read(kInput, &key, 1);
      if (got == 1) {
        DiscardUntilQuiet(kKeyTailMs);
        return;
      }
      inputGone = got == 0 || (errno != EINTR && errno != EAGAIN);
    }
  }

 private:
  friend void TakeTerminalOnContinue(int signal);

  // A stop asked for, carried out where it is safe (the screen has shown
  // what it drew, the cursor below it): the terminal's modes found at the
  // start are set back, keys typed meanwhile discarded as at the end, and
  // the stop's default action is raised again. SIGCONT is held off until it
  // has, so that a continue cannot take the terminal again before the stop;
  // once continued, its handler takes it again and counts the continue, so
  // the screen is painted anew. A process group that no shell would continue
  // (an orphaned one) is not stopped by the system: the run then goes on, the
  // terminal taken again here.
  void StopNow() {
    sigset_t stopping;
    sigset_t before;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGCONT);
    if (sigprocmask(SIG_BLOCK, &stopping, &before) != 0) return;
    if (modesChanged_ && InForegroundOf(kInput)) {
      while (tcsetattr(kInput, TCSAFLUSH, &foundModes_) != 0 && errno == EINTR) {
      }
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    struct sigaction own {};
    if (sigaction(SIGTSTP, &byDefault, &own) == 0) {
      sigset_t letThrough = before;
      sigaddset(&letThrough, SIGCONT);
      sigdelset(&letThrough, SIGTSTP);
      sigset_t held;
      sigprocmask(SIG_SETMASK, &letThrough, &held);
      raise(SIGTSTP);
      sigprocmask(SIG_SETMASK, &held, nullptr);
      sigaction(SIGTSTP, &own, nullptr);
    }
    if (switchedOff_) TakeTerminal();
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  // Switches the terminal's keys, echo, line mode and output flow control off
  // when standard input is a terminal whose foreground the program holds;
  // the modes found the first time are the ones put back at the end. Runs at
  // the start, again each time the program is continued (a job started in the
  // background holds the foreground only after the shell's fg, and a shell
  // puts its own modes back while a job it runs is stopped), and during the
  // key wait. Only calls that are safe in a signal handler; elsewhere SIGCONT
  // is held off around it.
  void TakeTerminal() {
    // From the background a change of modes would stop the job.
    if (!InForegroundOf(kInput)) return;
    termios current{};
    if (tcgetattr(kInput, &current) != 0) return;
    termios modes = current;
    modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | ECHO | ICANON);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    if (tcsetattr(kInput, TCSANOW, &modes) != 0 || modesChanged_) return;
    foundModes_ = current;
    modesChanged_ = true;
  }

  bw::HostEvents* const events_;
  const bool outputIsConsole_;
  const bool inputIsConsole_;
  const bool errorIsConsole_;
  int lostBecause_ = 0;
  bool switchedOff_ = false;
  bool modesChanged_ = false;
  termios foundModes_{};
  SavedSignal interrupt_{SIGINT};
  SavedSignal quit_{SIGQUIT};
  SavedSignal brokenPipe_{SIGPIPE};
  SavedSignal terminate_{SIGTERM};
  SavedSignal hangUp_{SIGHUP};
  SavedSignal continue_{SIGCONT};
  SavedSignal stop_{SIGTSTP};
  SavedSignal fileSizeLimit_{SIGXFSZ};
  std::vector<SavedSignal> ending_;
};

void TakeTerminalOnContinue(int) {
  const int savedErrno = errno;
  bw::NoteContinued();
  if (continuedProcess != nullptr) continuedProcess->TakeTerminal();
  errno = savedErrno;
}

}  // namespace

std::unique_ptr<Process> MakeHostProcess(HostEvents* events) { return std::make_unique<HostProcess>(events); }

std::string ProvideMissingStandardStreams() {
  static constexpr struct {
    int descriptor;
    int access;
    const char* name;
  } kStreams[] = {{kInput, O_RDONLY, "standard input"},
                  {kOutput, O_WRONLY, "standard output"},
                  {kError, O_WRONLY, "standard error"}};
  for (const auto& stream : kStreams) {
    if (fcntl(stream.descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and every lower one is open by now:
    // the null device gets this very number. (No close-on-exec: it stands for
    // the stream the program was started without.)
    int opened = -1;
    while ((opened = open("/dev/null", stream.access)) < 0 && errno == EINTR) {
    }
    if (opened < 0) {
      return std::string(stream.name) +
             " was closed at the start, and /dev/null could not be opened in its place: " + bw::ErrnoReason(errno);
    }
    if (opened != stream.descriptor) {
      dup2(opened, stream.descriptor);
      close(opened);
    }
  }
  return {};
}

}  // namespace bw::platform
