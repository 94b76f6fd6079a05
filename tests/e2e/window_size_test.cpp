#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/vt_screen.h"

namespace bw::e2e {
namespace {

constexpr std::chrono::seconds kBound{30};

struct Size {
  int rows;
  int columns;
};

// What a run on a pseudo-terminal left: the bytes it sent to the terminal,
// its status, DIR.SAV and what it wrote to standard error.
struct TerminalRun {
  bool ended = false;
  int status = -1;
  std::string sent;
  std::string dirSav;
  std::string note;
};

// Runs the program on a pseudo-terminal of `size` (standard input /dev/null,
// so no key is awaited, standard error into a file); when `resizeTo` is given,
// the list comes through a named pipe: its first `resizeAfter` bytes, then,
// once the run has taken them, shown the screen with `shownFirst` on it and
// waits for more, the terminal takes the new size and the rest of the list
// follows.
TerminalRun RunOnTerminal(const std::string& settings, const std::string& list, Size size,
                          std::optional<Size> resizeTo = std::nullopt, std::size_t resizeAfter = 0,
                          const std::string& shownFirst = "") {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", settings);
  if (resizeTo) {
    if (mkfifo((dir / "UPLOADS.LST").c_str(), 0600) != 0) return {};
  } else {
    WriteFile(dir / "UPLOADS.LST", list);
  }
  const std::string program = ProgramPath();
  const std::string note = dir / "note";
  winsize window{};
  window.ws_row = static_cast<unsigned short>(size.rows);
  window.ws_col = static_cast<unsigned short>(size.columns);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &window);
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(note.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(err, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  TerminalRun run;
  if (child < 0) return run;
  int pipe = -1;
  if (resizeTo) {
    pipe = open((dir / "UPLOADS.LST").c_str(), O_WRONLY | O_CLOEXEC);
    if (pipe < 0 || write(pipe, list.data(), resizeAfter) != static_cast<ssize_t>(resizeAfter)) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      return run;
    }
  }
  const auto unread = [&] {
    int count = -1;
    return ioctl(pipe, FIONREAD, &count) == 0 ? count : -1;
  };
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  char buffer[65536];
  bool resized = !resizeTo;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      break;
    }
    if (!resized && unread() == 0 && run.sent.find(shownFirst) != std::string::npos) {
      winsize next{};
      next.ws_row = static_cast<unsigned short>(resizeTo->rows);
      next.ws_col = static_cast<unsigned short>(resizeTo->columns);
      ioctl(terminal, TIOCSWINSZ, &next);  // SIGWINCH to the program
      resized = true;
      const std::string rest = list.substr(resizeAfter);
      if (write(pipe, rest.data(), rest.size()) != static_cast<ssize_t>(rest.size())) break;
      close(pipe);
      pipe = -1;
    }
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 5) <= 0) continue;
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // the program ended and the terminal closed
    run.sent.append(buffer, static_cast<std::size_t>(got));
  }
  if (pipe >= 0) close(pipe);
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  run.ended = WIFEXITED(status);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.dirSav = ReadFile(dir / "DIR.SAV");
  run.note = ReadFile(note);
  return run;
}

// The terminal's screen after `sent`, and what the model flagged.
testing::VtScreen Replay(const std::string& sent, Size size) {
  testing::VtScreen screen(size.rows, size.columns, ".");
  screen.AcceptLineEnds();
  screen.Feed(sent);
  return screen;
}

std::string Settings(const std::string& column) { return "UPLOADS.LST\r\n" + column + "\r\nB\r\n"; }

// A list that draws over the whole screen: deleted lines, a line long enough
// to scroll rows 1 to 24, and a long line that ends in the middle of a row.
std::string ScreenFillingList() {
  const std::string indent(31, ' ');
  return Crlf({"PKZ204G.EXE  202574 02-01-93 The archiver", indent + "Files: 14 files in this archive",
               "LONGLINE.ZIP " + std::string(1500, 'x'), indent + "Uploaded by: Ann",
               "MIDDLE.ZIP " + std::string(300, 'y'), "LAST.ZIP  1024 02-01-93 The last one"});
}

struct SizeCase {
  const char* name;
  Size size;
  std::optional<Size> resizeTo;
  // The note on standard error after a normal end; empty when every drawn
  // cell was visible all the time.
  std::string note;
};

// The part of the note that tells what happened: which size hid cells, and
// whether that held at the end or only for part of the run.
std::string HiddenAtTheEnd(const char* size) {
  return std::string("brindlewheat: a terminal of ") + size + " showed only part of the status screen; one of ";
}
std::string HiddenForPartOfTheRun(const char* size) {
  return std::string("brindlewheat: for part of the run the terminal was ") + size +
         " and showed only part of the status screen; at the end it showed all of it\n";
}

// The same run on each terminal of `cases` leaves the same DIR.SAV, status and
// report line as on 80 by 25; the terminal shows the top-left part of the 80
// by 25 screen, and no cursor placement reaches beyond it.
void ExpectTheRunOf80x25(const std::vector<SizeCase>& cases) {
  const Size standard{25, 80};
  const std::string list = ScreenFillingList();
  const std::size_t resizeAfter = list.find("\r\n") + 2;
  for (const char* column : {"32", "0"}) {
    SCOPED_TRACE(std::string("marker column ") + column);
    const TerminalRun reference = RunOnTerminal(Settings(column), list, standard);
    ASSERT_TRUE(reference.ended);
    const testing::VtScreen referenceScreen = Replay(reference.sent, standard);
    ASSERT_EQ(referenceScreen.Error(), "");
    const bool fails = std::string(column) == "0";
    EXPECT_EQ(reference.status, fails ? 5 : 0);
    for (const SizeCase& c : cases) {
      SCOPED_TRACE(c.name);
      // A resize comes while the run waits after its first line, once the
      // screen with that line has been shown at the first size.
      const TerminalRun run = RunOnTerminal(Settings(column), list, c.size, c.resizeTo, resizeAfter, "PKZ204G.EXE");
      ASSERT_TRUE(run.ended) << "status " << run.status;
      EXPECT_EQ(run.status, reference.status);
      EXPECT_EQ(run.dirSav, reference.dirSav);
      std::printf("[ size     ] marker column %s, %s: status %d, DIR.SAV %s the 80x25 run's\n", column, c.name,
                  run.status, run.dirSav == reference.dirSav ? "equals" : "differs from");
      const Size last = c.resizeTo.value_or(c.size);
      const testing::VtScreen screen = Replay(run.sent, last);
      EXPECT_EQ(screen.Error(), "");
      if (!c.resizeTo) {
        EXPECT_EQ(screen.Beyond(), "");
      }
      // After a failure standard error explains the failure only: its report
      // is on the terminal whatever its size.
      EXPECT_EQ(run.note.find("showed only part of the status screen") == std::string::npos, c.note.empty() || fails)
          << run.note;
      if (!fails && !c.note.empty()) {
        EXPECT_NE(run.note.find(c.note), std::string::npos) << run.note;
      }
      if (fails) {
        // The report is on the terminal, whatever its size: the rows run together.
        std::string shown;
        for (int row = 1; row <= last.rows; ++row) shown += screen.Row(row);
        EXPECT_NE(shown.find("Illegal function call in module BRNDLW1  at address "), std::string::npos) << shown;
        continue;
      }
      const int rows = std::min(last.rows, standard.rows);
      const int columns = std::min(last.columns, standard.columns);
      for (int row = 1; row <= rows; ++row) {
        std::string want;
        std::string got;
        for (int col = 1; col <= columns; ++col) {
          want += referenceScreen.Cell(row, col);
          got += screen.Cell(row, col);
        }
        EXPECT_EQ(got, want) << "row " << row;
      }
    }
  }
}

TEST(WindowSize, EveryTerminalSizeGivesTheRunOf80x25) {
  ExpectTheRunOf80x25({{"40x10", {10, 40}, std::nullopt, HiddenAtTheEnd("40x10")},
                       {"60x20", {20, 60}, std::nullopt, HiddenAtTheEnd("60x20")},
                       {"80x24", {24, 80}, std::nullopt, ""},
                       {"80x25", {25, 80}, std::nullopt, ""},
                       {"132x43", {43, 132}, std::nullopt, ""}});
}

// The terminal shrinks, or grows back, while the run waits after its first
// line: the next frame paints the whole screen again for the new size. The
// note says whether cells were still hidden at the end or only for part of
// the run.
TEST(WindowSize, AResizeDuringTheRunIsFollowed) {
  ExpectTheRunOf80x25({{"80x25 resized to 60x20", {25, 80}, Size{20, 60}, HiddenAtTheEnd("60x20")},
                       {"60x20 resized to 80x25", {20, 60}, Size{25, 80}, HiddenForPartOfTheRun("60x20")}});
}

}  // namespace
}  // namespace bw::e2e
