// Every signal that would end a run ends it cleanly, on a terminal of its own
// (a pseudo-terminal in whose foreground it runs): the terminal's modes as
// they were and the cursor shown; and a file-size limit ends it as the full
// disk it amounts to, with the blocks that reached DIR.SAV.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/ending_signals.h"
#include "e2e/process_state.h"

namespace bw::e2e {
namespace {

constexpr auto kBound = std::chrono::seconds(30);
const std::string kHideCursor = "\033[?25l";
const std::string kShowCursor = "\033[?25h";

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// What a run on a terminal left: its status, the bytes it sent to the
// terminal, DIR.SAV, and whether it had the terminal's keys off (no line
// mode) before the signal came.
struct SignalledRun {
  bool exited = false;
  int status = -1;
  bool tookTheTerminal = false;
  bool modesAsBefore = false;
  std::string sent;
  std::string dirSav;
};

// Runs the program on a terminal with the terminal's usual modes, its list a
// named pipe that gives `lines` and then stalls, and sends it `signal` once
// it has taken every line and waits for more.
SignalledRun SignalOnTerminal(int signal, const std::string& lines) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", "UPLOADS.LST\r\n32\r\nF\r\n");
  SignalledRun run;
  if (mkfifo((dir / "UPLOADS.LST").c_str(), 0600) != 0) return run;
  termios modes{};
  cfmakeraw(&modes);
  modes.c_iflag = ICRNL | IXON | IUTF8;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  modes.c_cflag = CS8 | CREAD;
  winsize window{};
  window.ws_row = 25;
  window.ws_col = 80;
  const std::string program = ProgramPath();
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, &modes, &window);
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0 || setenv("TERM", "xterm", 1) != 0) _exit(127);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return run;
  termios before{};
  tcgetattr(terminal, &before);
  int list = -1;
  bool signalled = false;
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  char buffer[65536];
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      break;
    }
    // The list is opened only after the signal handling is in place.
    if (list < 0 && (list = open((dir / "UPLOADS.LST").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0) {
      fcntl(list, F_SETFL, 0);
      if (write(list, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) break;
    }
    int unread = -1;
    if (!signalled && list >= 0 && ioctl(list, FIONREAD, &unread) == 0 && unread == 0 && ProcessState(child) == "S" &&
        run.sent.find(kHideCursor) != std::string::npos) {
      termios during{};
      tcgetattr(terminal, &during);
      run.tookTheTerminal = (during.c_lflag & ICANON) == 0;
      kill(child, signal);
      signalled = true;
    }
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 5) <= 0) continue;
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // the program ended and the terminal closed
    run.sent.append(buffer, static_cast<std::size_t>(got));
  }
  termios after{};
  run.modesAsBefore = tcgetattr(terminal, &after) == 0 && SameModes(before, after);
  if (list >= 0) close(list);
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  run.exited = WIFEXITED(status);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
  run.dirSav = ReadFile(dir / "DIR.SAV");
  return run;
}

// Each of them while the run waits on its list after its first lines: 128 +
// the signal, the whole lines in DIR.SAV, no summary, and the terminal as it
// was: its modes, and the cursor shown after it was hidden.
TEST(SignalEndOnTerminal, EveryEndingSignalPutsTheTerminalBack) {
  const std::vector<std::string> lines = {"ONE.ZIP    1024 02-01-93 The first archive of the list",
                                          "TWO.ZIP    2048 02-01-93 The second archive of the list"};
  for (const EndingSignal& ending : EndingSignals()) {
    SCOPED_TRACE(ending.name);
    const SignalledRun run = SignalOnTerminal(ending.number, Crlf(lines) + "HALF.ZIP  1024 A line");
    ASSERT_TRUE(run.exited) << "killed by signal " << run.status;
    EXPECT_EQ(run.status, 128 + ending.number);
    EXPECT_TRUE(run.tookTheTerminal) << "the run had the terminal's keys off before the signal";
    EXPECT_TRUE(run.modesAsBefore) << "the terminal's modes were not put back";
    EXPECT_EQ(run.dirSav, Crlf(lines));
    EXPECT_EQ(run.sent.find("lines read and"), std::string::npos) << "no summary";
    EXPECT_NE(run.sent.find(kHideCursor), std::string::npos);
    EXPECT_GT(run.sent.rfind(kShowCursor) + 1, run.sent.rfind(kHideCursor) + 1) << "the cursor was left hidden";
  }
}

// A limit on the size of the files written (ulimit -f 4: 4,096 bytes) ends
// the run as a full disk does: 61 and its report, DIR.SAV holding the blocks
// that reached it, and the line on standard error saying why, in the host's
// words, and that DIR.SAV is cut short. Standard output is a pipe, which the
// limit does not reach.
TEST(FileSizeLimit, EndsTheRunAsADiskFull) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", "UPLOADS.LST\r\n32\r\nF\r\n");
  std::string list;
  for (int i = 0; list.size() < 100 * 1024; ++i) {
    list += "ENTRY" + std::to_string(100000 + i) + ".ZIP   202574 02-01-93 An archive of the list\r\n";
  }
  WriteFile(dir / "UPLOADS.LST", list);
  const std::string errors = dir / "stderr";
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const std::string program = ProgramPath();
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(output[1], 1);
    dup2(err, 2);
    close(output[0]);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  close(output[1]);
  std::string sent;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(output[0], buffer, sizeof buffer)) > 0) sent.append(buffer, static_cast<std::size_t>(got));
  close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 61);
  const std::size_t report = sent.rfind("\r\nDisk full in module BRNDLW1  at address ");
  EXPECT_NE(report, std::string::npos) << "the report";
  const std::string dirSav = ReadFile(dir / "DIR.SAV");
  EXPECT_EQ(dirSav.size(), 4096u);
  EXPECT_TRUE(list.starts_with(dirSav));
  const std::string lines = ReadFile(errors);
  EXPECT_NE(lines.find("brindlewheat: DIR.SAV (./DIR.SAV on this host): Disk full (61): File too large (errno "),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("\nbrindlewheat: DIR.SAV met the limit on a file's size that this run was started under "
                       "(ulimit -f): raise it, or run without it, then run again\n"),
            std::string::npos)
      << lines;
  EXPECT_EQ(lines.find("make room on that disk"), std::string::npos) << lines;
  EXPECT_NE(lines.find("brindlewheat: DIR.SAV now holds 4096 of the "), std::string::npos) << lines;
  EXPECT_NE(lines.find(" copied: it is cut short\n"), std::string::npos) << lines;
}

}  // namespace
}  // namespace bw::e2e
