#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "core/host_events.h"
#include "core/termination.h"
#include "process/process.h"

namespace bw::platform {
namespace {

// The parent's patience with a child on the terminal; only a broken child
// ever uses it up, and then the test fails instead of hanging.
constexpr int kPatienceMs = 20000;

void Say(int channel, const std::string& text) {
  const std::string line = text + "\n";
  [[maybe_unused]] const ssize_t written = write(channel, line.data(), line.size());
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

std::string Disposition(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  if (current.sa_handler == SIG_IGN) return "ignored";
  if (current.sa_handler == SIG_DFL) return "default";
  return "handled";
}

// What a run of the process services did to the terminal and the signals, as
// one line: the modes while switched off, and whether everything was back
// afterwards.
std::string SwitchOffAndBack() {
  termios before{};
  const bool terminal = tcgetattr(0, &before) == 0;
  // The sanitizers handle the faults themselves; the run leaves them alone.
  const std::string faultBefore = Disposition(SIGSEGV);
  auto process = MakeHostProcess();
  process->SwitchBreakCheckingOff();
  termios during{};
  if (terminal) tcgetattr(0, &during);
  std::string line = std::string("in=") + (process->StandardInputIsConsole() ? "console" : "other") +
                     " out=" + (process->StandardOutputIsConsole() ? "console" : "other");
  if (terminal) {
    line += std::string(" isig=") + ((during.c_lflag & ISIG) != 0 ? "on" : "off") +
            " icanon=" + ((during.c_lflag & ICANON) != 0 ? "on" : "off") +
            " echo=" + ((during.c_lflag & ECHO) != 0 ? "on" : "off") +
            " ixon=" + ((during.c_iflag & IXON) != 0 ? "on" : "off") +
            " opost=" + ((during.c_oflag & OPOST) == (before.c_oflag & OPOST) ? "kept" : "changed");
  }
  line += " int=" + Disposition(SIGINT) + " quit=" + Disposition(SIGQUIT) + " pipe=" + Disposition(SIGPIPE) +
          " term=" + Disposition(SIGTERM) + " hup=" + Disposition(SIGHUP) + " usr1=" + Disposition(SIGUSR1) +
          " rtmin=" + Disposition(SIGRTMIN) + " rtmax=" + Disposition(SIGRTMAX) + " tstp=" + Disposition(SIGTSTP) +
          " xfsz=" + Disposition(SIGXFSZ) + " segv=" + (Disposition(SIGSEGV) == faultBefore ? "as found" : "changed");
  process->RestoreBreakChecking();
  termios after{};
  if (terminal) tcgetattr(0, &after);
  bool signalsBack = true;
  for (const int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                           SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT, SIGTSTP, SIGXFSZ}) {
    signalsBack = signalsBack && Disposition(signal) == "default";
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    signalsBack = signalsBack && Disposition(signal) == "default";
  line += std::string(" | after: modes ") + (!terminal || SameModes(before, after) ? "same" : "changed") +
          ", signals " + (signalsBack ? "back" : "not back");
  return line;
}

// A child on a terminal of its own (a pseudo-terminal, in its foreground),
// which reports on `channel`.
struct TerminalChild {
  pid_t pid = -1;
  int terminal = -1;  ///< the terminal's other side: what is written here is typed
  int channel = -1;

  explicit TerminalChild(const std::function<void(int channel)>& body) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
      close(ends[0]);
      signal(SIGINT, SIG_DFL);
      signal(SIGQUIT, SIG_DFL);
      signal(SIGPIPE, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      signal(SIGHUP, SIG_DFL);
      ClearTerminationRequest();
      body(ends[1]);
      _exit(0);
    }
    close(ends[1]);
    channel = ends[0];
  }
  ~TerminalChild() {
    if (terminal >= 0) close(terminal);
    if (channel >= 0) close(channel);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }

  // The next line the child reports, or a note that none came.
  std::string Hear() {
    std::string line;
    char byte = 0;
    for (;;) {
      pollfd ready{channel, POLLIN, 0};
      if (poll(&ready, 1, kPatienceMs) != 1) return "<nothing came>";
      if (read(channel, &byte, 1) != 1) return line.empty() ? "<channel closed>" : line;
      if (byte == '\n') return line;
      line += byte;
    }
  }

  void Type(const std::string& keys) const {
    [[maybe_unused]] const ssize_t written = write(terminal, keys.data(), keys.size());
  }

  // Waits until the child (or the process `waiter` on its terminal) sleeps
  // in the key wait's own poll, the one with the long timeout: by then the
  // waiting keys have been dropped, and no key has been taken yet.
  bool InKeyWait(pid_t waiter = 0) const {
    for (int round = 0; round < kPatienceMs; ++round) {
      if (SleepsInKeyWait(waiter != 0 ? waiter : pid)) return true;
      usleep(1000);
    }
    return false;
  }

  static bool SleepsInKeyWait(pid_t pid) {
#if defined(__x86_64__)
    // "7 <fds> <count> <timeout> ...": poll, with the key wait's 100 ms.
    std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, fds, count, timeout;
    call >> number >> fds >> count >> timeout;
    return number == "7" && timeout == "0x64";
#else
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    wchan >> where;
    return where.find("poll") != std::string::npos;
#endif
  }
};

TEST(HostProcess, InTheForegroundSwitchesTheTerminalsKeysOffAndPutsAllBack) {
  TerminalChild child([](int channel) { Say(channel, SwitchOffAndBack()); });
  EXPECT_EQ(child.Hear(),
            "in=console out=console isig=off icanon=off echo=off ixon=off opost=kept"
            " int=ignored quit=ignored pipe=ignored term=handled hup=handled usr1=handled rtmin=handled"
            " rtmax=handled tstp=handled xfsz=ignored segv=as found | after: modes same, signals back");
}

// A job in the background must not touch the terminal's modes (that would
// stop it); the break signals are still ignored.
TEST(HostProcess, InTheBackgroundLeavesTheTerminalAlone) {
  TerminalChild child([](int channel) {
    const pid_t background = fork();
    if (background == 0) {
      setpgid(0, 0);
      Say(channel, SwitchOffAndBack());
      _exit(0);
    }
    waitpid(background, nullptr, 0);
  });
  EXPECT_EQ(child.Hear(),
            "in=console out=console isig=on icanon=on echo=on ixon=on opost=kept"
            " int=ignored quit=ignored pipe=ignored term=handled hup=handled usr1=handled rtmin=handled"
            " rtmax=handled tstp=handled xfsz=ignored segv=as found | after: modes same, signals back");
}

// The keys and modes of the terminal standard input is on, as one word each.
std::string ModesNow() {
  termios now{};
  if (tcgetattr(0, &now) != 0) return "no terminal";
  return std::string("isig=") + ((now.c_lflag & ISIG) != 0 ? "on" : "off") +
         " icanon=" + ((now.c_lflag & ICANON) != 0 ? "on" : "off") +
         " echo=" + ((now.c_lflag & ECHO) != 0 ? "on" : "off") + " ixon=" + ((now.c_iflag & IXON) != 0 ? "on" : "off");
}

// A job started in the background and brought to the foreground later (a
// shell's fg: the terminal handed over, then SIGCONT) takes the terminal's
// keys off from then on, so that the key prompt takes one key without echo;
// at its end the modes are back as they were.
TEST(HostProcess, BroughtToTheForegroundSwitchesTheKeysOffFromThenOn) {
  TerminalChild child([](int channel) {
    signal(SIGTTOU, SIG_IGN);  // so that this shell-like parent may take the terminal back
    termios before{};
    tcgetattr(0, &before);
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return;
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_DFL);
      auto process = MakeHostProcess();
      process->SwitchBreakCheckingOff();
      std::string line = "background: " + ModesNow();
      [[maybe_unused]] const ssize_t said = write(ready[1], "r", 1);
      char byte = 0;
      [[maybe_unused]] const ssize_t heard = read(go[0], &byte, 1);
      line += " | foreground: " + ModesNow();
      process->RestoreBreakChecking();
      termios after{};
      tcgetattr(0, &after);
      Say(channel, line + " | after: modes " + (SameModes(before, after) ? "same" : "changed"));
      _exit(0);
    }
    setpgid(job, job);
    char byte = 0;
    [[maybe_unused]] const ssize_t heard = read(ready[0], &byte, 1);
    tcsetpgrp(0, job);
    kill(job, SIGCONT);
    [[maybe_unused]] const ssize_t said = write(go[1], "g", 1);
    waitpid(job, nullptr, 0);
    tcsetpgrp(0, getpgrp());
  });
  EXPECT_EQ(child.Hear(),
            "background: isig=on icanon=on echo=on ixon=on"
            " | foreground: isig=off icanon=off echo=off ixon=off | after: modes same");
}

// A stop asked for (SIGTSTP, recorded by the handler) is carried out at the
// next look before a block is read: the job stops with the terminal's modes as they
// were found, and once continued in the foreground it has its own again. One
// asked for when no check is left to come stops the job once everything is
// put back at the end.
TEST(HostProcess, AStopGivesTheModesBackAndAContinueTakesThemAgain) {
  TerminalChild child([](int channel) {
    signal(SIGTTOU, SIG_IGN);  // so that this shell-like parent may hand the terminal over
    int go[2];
    if (pipe(go) != 0) return;
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_DFL);
      char byte = 0;
      [[maybe_unused]] const ssize_t heard = read(go[0], &byte, 1);
      HostEvents events;
      auto process = MakeHostProcess(&events);
      process->SwitchBreakCheckingOff();
      kill(getpid(), SIGTSTP);
      std::string line = "asked: " + ModesNow();
      CarryOutRequestedStop(&events);
      line += " | continued: " + ModesNow();
      kill(getpid(), SIGTSTP);
      process->RestoreBreakChecking();
      Say(channel, line + " | after: " + ModesNow());
      _exit(0);
    }
    setpgid(job, job);
    tcsetpgrp(0, job);
    [[maybe_unused]] const ssize_t said = write(go[1], "g", 1);
    std::string line;
    int status = 0;
    for (const char* when : {"stopped: ", " | stopped at the end: "}) {
      if (waitpid(job, &status, WUNTRACED) != job || !WIFSTOPPED(status)) break;
      line += when + ModesNow();
      kill(job, SIGCONT);
    }
    waitpid(job, &status, 0);
    tcsetpgrp(0, getpgrp());
    Say(channel, line + (WIFEXITED(status) ? " | ended" : " | not ended"));
  });
  EXPECT_EQ(child.Hear(),
            "asked: isig=off icanon=off echo=off ixon=off | continued: isig=off icanon=off echo=off ixon=off"
            " | after: isig=on icanon=on echo=on ixon=on");
  EXPECT_EQ(child.Hear(),
            "stopped: isig=on icanon=on echo=on ixon=on | stopped at the end: isig=on icanon=on echo=on ixon=on"
            " | ended");
}

// A job running in the background when it fails, brought to the foreground
// by a shell's fg with no signal at all (the job was not stopped): the key
// prompt still takes one key, with no line end after it and no echo.
TEST(HostProcess, KeyWaitGainingTheForegroundTakesOneKeyWithoutEcho) {
  TerminalChild child([](int channel) {
    signal(SIGTTOU, SIG_IGN);  // the job's flush, and this parent taking the terminal back
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return;
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      auto process = MakeHostProcess();
      process->SwitchBreakCheckingOff();
      Say(channel, "background: " + ModesNow());
      [[maybe_unused]] const ssize_t said = write(ready[1], "r", 1);
      char byte = 0;
      [[maybe_unused]] const ssize_t heard = read(go[0], &byte, 1);
      Say(channel, "waiting " + std::to_string(getpid()));
      process->WaitForKey({});
      Say(channel, "key taken, " + ModesNow());
      process->RestoreBreakChecking();
      Say(channel, "after: " + ModesNow());
      _exit(0);
    }
    setpgid(job, job);
    char byte = 0;
    [[maybe_unused]] const ssize_t heard = read(ready[0], &byte, 1);
    tcsetpgrp(0, job);
    [[maybe_unused]] const ssize_t said = write(go[1], "g", 1);
    waitpid(job, nullptr, 0);
    tcsetpgrp(0, getpgrp());
  });
  EXPECT_EQ(child.Hear(), "background: isig=on icanon=on echo=on ixon=on");
  const std::string waiting = child.Hear();
  ASSERT_EQ(waiting.rfind("waiting ", 0), 0u) << waiting;
  ASSERT_TRUE(child.InKeyWait(std::stoi(waiting.substr(8))));
  child.Type("q");
  EXPECT_EQ(child.Hear(), "key taken, isig=off icanon=off echo=off ixon=off");
  EXPECT_EQ(child.Hear(), "after: isig=on icanon=on echo=on ixon=on");
  // What the terminal showed meanwhile: the job's lines, and no "q".
  std::string shown;
  char bytes[256];
  for (pollfd ready{child.terminal, POLLIN, 0}; poll(&ready, 1, 0) == 1;) {
    const ssize_t got = read(child.terminal, bytes, sizeof bytes);
    if (got <= 0) break;
    shown.append(bytes, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(shown.find('q'), std::string::npos) << shown;
}

TEST(HostProcess, WithStandardInputFromAFileChangesNoMode) {
  TerminalChild child([](int channel) {
    termios before{};
    tcgetattr(1, &before);
    const int file = open("/dev/null", O_RDONLY);
    dup2(file, 0);
    const std::string line = SwitchOffAndBack();
    termios after{};
    tcgetattr(1, &after);
    Say(channel, line + (SameModes(before, after) ? " terminal untouched" : " terminal changed"));
  });
  EXPECT_EQ(child.Hear(),
            "in=other out=console int=ignored quit=ignored pipe=ignored term=handled hup=handled usr1=handled"
            " rtmin=handled rtmax=handled tstp=handled xfsz=ignored segv=as found"
            " | after: modes same, signals back terminal untouched");
}

void OwnHandler(int) {}

// A signal ignored at the start (nohup, a scheduler) stays ignored, and one
// whose handler was in place before (a profiler's) keeps it; both are as they
// were afterwards.
TEST(HostProcess, LeavesASignalIgnoredOrHandledAtTheStartAsItWas) {
  TerminalChild child([](int channel) {
    signal(SIGUSR1, SIG_IGN);
    signal(SIGTSTP, SIG_IGN);
    signal(SIGPROF, OwnHandler);
    auto process = MakeHostProcess();
    const auto seen = [] {
      struct sigaction profiler {};
      sigaction(SIGPROF, nullptr, &profiler);
      return "usr1=" + Disposition(SIGUSR1) + " tstp=" + Disposition(SIGTSTP) +
             " prof=" + (profiler.sa_handler == OwnHandler ? "its own" : Disposition(SIGPROF)) +
             " usr2=" + Disposition(SIGUSR2);
    };
    process->SwitchBreakCheckingOff();
    std::string line = seen();
    process->RestoreBreakChecking();
    Say(channel, line + " | after: " + seen());
  });
  EXPECT_EQ(child.Hear(),
            "usr1=ignored tstp=ignored prof=its own usr2=handled | after: usr1=ignored tstp=ignored prof=its own"
            " usr2=default");
}

// Keys typed before the wait are dropped; one key ends it, all of its bytes
// taken (an arrow key sends three); the key after it is still there to read.
TEST(HostProcess, KeyWaitTakesOneWholeKeyAfterDroppingWaitingOnes) {
  TerminalChild child([](int channel) {
    auto process = MakeHostProcess();
    process->SwitchBreakCheckingOff();
    Say(channel, "ready");
    pollfd typed{0, POLLIN, 0};
    poll(&typed, 1, kPatienceMs);  // the early keys have arrived
    Say(channel, "waiting");
    process->WaitForKey({});
    pollfd left{0, POLLIN, 0};
    Say(channel, poll(&left, 1, 0) == 0 ? "nothing left" : "bytes left");
    char next = 0;
    const bool got = read(0, &next, 1) == 1;
    process->RestoreBreakChecking();
    Say(channel, got ? std::string("next key ") + next : "no next key");
  });
  ASSERT_EQ(child.Hear(), "ready");
  child.Type("old");
  ASSERT_EQ(child.Hear(), "waiting");
  ASSERT_TRUE(child.InKeyWait());
  child.Type("\x1b[A");
  EXPECT_EQ(child.Hear(), "nothing left");
  child.Type("z");
  EXPECT_EQ(child.Hear(), "next key z");
}

TEST(HostProcess, RequestToTerminateEndsTheKeyWait) {
  TerminalChild child([](int channel) {
    auto process = MakeHostProcess();
    process->SwitchBreakCheckingOff();
    Say(channel, "waiting");
    process->WaitForKey({});
    Say(channel, "ended by " + std::to_string(PendingTermination()));
    process->RestoreBreakChecking();
  });
  ASSERT_EQ(child.Hear(), "waiting");
  kill(child.pid, SIGTERM);
  EXPECT_EQ(child.Hear(), "ended by " + std::to_string(SIGTERM));
}

// Runs `body` in a child that reports one line on a pipe, and returns it.
std::string InChild(const std::function<void(int channel)>& body) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    body(ends[1]);
    _exit(0);
  }
  close(ends[1]);
  std::string heard;
  char byte = 0;
  while (read(ends[0], &byte, 1) == 1 && byte != '\n') heard += byte;
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return heard;
}

// What descriptor `descriptor` is: "null r", "null w" (the null device, for
// reading or writing), "closed" or "other".
std::string WhatIs(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags == -1) return "closed";
  struct stat status {};
  struct stat null {};
  if (fstat(descriptor, &status) != 0 || stat("/dev/null", &null) != 0 || !S_ISCHR(status.st_mode) ||
      status.st_rdev != null.st_rdev) {
    return "other";
  }
  const int access = flags & O_ACCMODE;
  return access == O_RDONLY ? "null r" : access == O_WRONLY ? "null w" : "null rw";
}

// Each standard descriptor the program was started without is the null
// device afterwards, for reading as standard input and for writing as the
// others; those that were open stay what they were. So a file the program
// opens next gets a number above 2.
TEST(ProvideMissingStandardStreams, PutsTheNullDeviceWhereAStreamIsMissing) {
  for (int closed = 0; closed < 8; ++closed) {
    SCOPED_TRACE("closed mask " + std::to_string(closed));
    const std::string heard = InChild([closed](int channel) {
      // The descriptors that stay open are each a file of their own kind.
      const int kept = open("/dev/zero", O_RDONLY);
      for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if ((closed >> descriptor & 1) != 0) {
          close(descriptor);
        } else {
          dup2(kept, descriptor);
        }
      }
      close(kept);
      const std::string missing = ProvideMissingStandardStreams();
      const int next = open("/dev/zero", O_RDONLY);
      Say(channel, missing + "|" + WhatIs(0) + "," + WhatIs(1) + "," + WhatIs(2) + "|" +
                       (next > 2 ? "next above 2" : "next " + std::to_string(next)));
    });
    std::string expected = "|";
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
      if (descriptor > 0) expected += ",";
      expected += (closed >> descriptor & 1) == 0 ? "other" : descriptor == 0 ? "null r" : "null w";
    }
    EXPECT_EQ(heard, expected + "|next above 2");
  }
}

// The report's bytes, written directly, that a full disk refuses are named
// afterwards; a closed pipe (the reader went away) and bytes that arrived are
// not.
TEST(HostProcess, WhyDirectOutputLostNamesARefusalButAClosedPipe) {
  const auto writeTo = [](const std::function<int()>& output) {
    return InChild([&output](int channel) {
      signal(SIGPIPE, SIG_IGN);
      const int descriptor = output();
      dup2(descriptor, 1);
      auto process = MakeHostProcess();
      for (const char byte : std::string("report")) process->WriteDirect(byte);
      Say(channel, "[" + process->WhyDirectOutputLost() + "]");
    });
  };
  const std::string full = writeTo([] { return open("/dev/full", O_WRONLY); });
  EXPECT_TRUE(full.ends_with("(errno " + std::to_string(ENOSPC) + ")]")) << full;
  EXPECT_EQ(writeTo([] { return open("/dev/null", O_WRONLY); }), "[]");
  EXPECT_EQ(writeTo([] {
              int ends[2];
              if (pipe(ends) != 0) return -1;
              close(ends[0]);
              return ends[1];
            }),
            "[]");
}

}  // namespace
}  // namespace bw::platform
