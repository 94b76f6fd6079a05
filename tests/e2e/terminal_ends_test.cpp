// The terminal at every end of a run, in a real terminal emulator (tmux at
// 80 by 25): a stop leaves the shell's next line below the screen, a stop and
// a continue paint the screen anew (the report and the key prompt too), a
// list that stalls shows the line it waits after, keys typed during the run
// never reach the shell, and a terminal that takes no escape sequences gets
// none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/process_state.h"
#include "e2e/tmux_support.h"

namespace bw::e2e {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);
const std::string kTitleRow = std::string(29, ' ') + "Brindlewheat v1.0";
const std::string kPrompt = "Hit any key to return to system";

std::string Entry(int i) { return "ENTRY" + std::to_string(100000 + i) + ".ZIP   202574 02-01-93 An archive"; }

std::vector<std::string> Entries(int count, int first = 0) {
  std::vector<std::string> lines;
  for (int i = first; i < first + count; ++i) lines.push_back(Entry(i));
  return lines;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The program started so that its process id is at hand, then `after`.
std::string WithPid(const std::string& after = "") {
  return "sh -c 'echo $$ > program.pid; exec \"$0\"' " + Quoted(ProgramPath()) + after;
}

class TerminalEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed; the terminal runs cannot be checked";
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &pipeBefore_);
  }
  void TearDown() override {
    if (list_ >= 0) close(list_);
    sigaction(SIGPIPE, &pipeBefore_, nullptr);
  }

  // Starts `command` on a list that is a named pipe, and opens the pipe.
  bool StartOnPipe(const std::string& command, const std::string& settings = "UPLOADS.LST\r\n32\r\nF\r\n") {
    WriteFile(dir / "BRNDL.CFG", settings);
    if (mkfifo((dir / "UPLOADS.LST").c_str(), 0600) != 0) return false;
    if (!pane.Start(command, dir.path())) return false;
    list_ = open((dir / "UPLOADS.LST").c_str(), O_WRONLY | O_CLOEXEC);
    return list_ >= 0;
  }
  void Send(const std::string& bytes) { Send(list_, bytes); }
  static void Send(int list, const std::string& bytes) {
    ASSERT_EQ(write(list, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void EndList() {
    close(list_);
    list_ = -1;
  }
  pid_t Program() {
    pid_t pid = 0;
    Eventually(kPatience, [&] {
      pid = static_cast<pid_t>(std::atoi(ReadFile(dir / "program.pid").c_str()));
      return pid > 0;
    });
    return pid;
  }
  // Writes over the terminal as a shell does while the program is stopped.
  void Scribble() {
    const std::string tty = pane.Format("#{pane_tty}");
    const int terminal = open(tty.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(terminal, 0) << tty;
    const std::string junk = "\033[H\033[2J$ jobs\r\n[1]+  Stopped   brindlewheat\r\n$ fg\r\n";
    EXPECT_EQ(write(terminal, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
    close(terminal);
  }
  bool RowShows(int row, const std::string& text) {
    return Eventually(kPatience, [&] {
      const std::vector<std::string> rows = pane.Visible();
      return rows.size() >= static_cast<std::size_t>(row) && rows[static_cast<std::size_t>(row - 1)] == text;
    });
  }

  TempDir dir;
  TmuxPane pane;

 private:
  int list_ = -1;
  struct sigaction pipeBefore_ {};
};

// SIGTERM in the middle of the run: the shell's next line comes on row 16,
// below the screen, as after a normal end, not inside the screen.
TEST_F(TerminalEnds, AStopMidRunLeavesTheShellsNextLineOnRow16) {
  ASSERT_TRUE(StartOnPipe(WithPid("; echo rc=$?"))) << pane.Error();
  Send(Crlf(Entries(30)));
  const pid_t program = Program();
  ASSERT_TRUE(RowShows(8, Entry(29))) << "the run is under way";
  ASSERT_EQ(kill(program, SIGTERM), 0);
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  const std::vector<std::string> screen = pane.Screen();
  ASSERT_EQ(screen.size(), 25u) << pane.Error();
  EXPECT_EQ(screen[2], kTitleRow) << "the status screen stays";
  EXPECT_EQ(screen[15], "rc=143") << "the shell's line stands below the screen";
  for (int row = 16; row < 25; ++row) EXPECT_EQ(screen[static_cast<std::size_t>(row)], "") << "row " << row + 1;
}

// A list that stalls: the screen shows the last line read, the one the run
// waits after, and not a line from several lines back.
TEST_F(TerminalEnds, AStalledNamedPipeShowsTheLineItWaitsAfter) {
  ASSERT_TRUE(StartOnPipe(Quoted(ProgramPath()))) << pane.Error();
  for (const int lines : {1, 7, 30}) {
    Send(Crlf(Entries(1, lines - 1)));
    EXPECT_TRUE(RowShows(8, Entry(lines - 1))) << "after line " << lines;
    const std::string row6 = pane.Visible().at(5);
    EXPECT_TRUE(row6.starts_with(" Action: Writing ")) << row6;
    EXPECT_NE(row6.find("Line Length:  " + std::to_string(Entry(0).size()) + " "), std::string::npos) << row6;
  }
  EndList();
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  EXPECT_EQ(pane.ExitStatus(), 0);
}

// A stop and a continue while the run waits for its list: the shell wrote
// over the terminal meanwhile, and the whole screen is painted anew. SIGSTOP
// stands for the shell's Ctrl-Z: the run has the terminal's keys off, and a
// SIGTSTP to a process group without a shell is dropped by the kernel.
TEST_F(TerminalEnds, AStopAndAContinuePaintTheScreenAnew) {
  ASSERT_TRUE(StartOnPipe(WithPid())) << pane.Error();
  Send(Crlf(Entries(20)));
  const pid_t program = Program();
  ASSERT_TRUE(RowShows(8, Entry(19)));
  // tmux continues a stopped pane's process itself, maybe before the
  // scribbling; the continue sent after it is the one whose repaint counts.
  ASSERT_EQ(kill(program, SIGSTOP), 0);
  Scribble();
  ASSERT_EQ(kill(program, SIGCONT), 0);
  EXPECT_TRUE(RowShows(3, kTitleRow)) << "the frame is painted again";
  EXPECT_TRUE(RowShows(8, Entry(19))) << "and the line";
  EXPECT_TRUE(RowShows(2, "")) << "the shell's lines are gone";
  Send(Crlf(Entries(5, 20)));
  EndList();
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_EQ(pane.Screen().at(14), " 25  lines read and  0  lines deleted.");
}

// Whether the terminal behind the pane has its line mode on, as the shell's
// own modes have it and the run's do not.
bool LineModeOn(TmuxPane& pane) {
  const int terminal = open(pane.Format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  termios modes{};
  const bool on = terminal >= 0 && tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
  if (terminal >= 0) close(terminal);
  return on;
}

// The words of `stty -a`, each alone: "icanon", or "-icanon" when it is off.
std::vector<std::string> ModeWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char byte : text + "\n") {
    if (byte == ' ' || byte == ';' || byte == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += byte;
    }
  }
  return words;
}

bool Has(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// A stop (kill -TSTP; the terminal's own Ctrl-Z is off) under dash with job
// control, which does not put its own modes back: mid-run while the list, a
// named pipe, stalls, and at the key prompt, on the screen; and on a dumb
// terminal, which gets the text as redirected output does. Stopped, the
// terminal is the shell's again: `stty -a` typed at dash's prompt shows line
// mode, echo and the signal keys on, the cursor is shown, and dash's lines
// stand below the screen (below the prompt), which stays as drawn. fg takes
// the terminal again and paints the whole screen anew, and the run ends as
// one without a stop does.
TEST_F(TerminalEnds, AStopGivesTheTerminalBackAndFgPaintsTheScreenAgain) {
  struct Moment {
    const char* name;
    const char* term;
    const char* column;  // 0 makes the run fail at its first Files: line
    std::string first;   // the list before the stop
    bool listEndsFirst;  // the list ends before the stop
    int shownRow;        // where the screen shows `shown` before the stop, and again after fg
    std::string shown;
    int shellRow;         // dash's lines begin no higher; 0 for the text stream
    std::string rest;     // the list after fg
    std::string lastRow;  // the summary, after the end
    int status;
    std::string dirSav;
  };
  const std::string failing = Crlf({"ONE.ZIP  1024 A tool", std::string(31, ' ') + "Files: 14 files in this archive"});
  const Moment moments[] = {
      {"mid-run", "screen", "32", Crlf(Entries(20)), false, 8, Entry(19), 16, Crlf(Entries(5, 20)),
       " 25  lines read and  0  lines deleted.", 0, Crlf(Entries(25))},
      {"at the key prompt", "screen", "0", failing, true, 10, kPrompt, 11, "", "", 5, Crlf({"ONE.ZIP  1024 A tool"})},
      {"mid-run on a dumb terminal", "dumb", "32", Crlf(Entries(20)), false, 0, Entry(19), 0, Crlf(Entries(5, 20)), "",
       0, Crlf(Entries(25))},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    TempDir here;
    TmuxPane shell;
    WriteFile(here / "BRNDL.CFG", std::string("UPLOADS.LST\r\n") + m.column + "\r\nF\r\n");
    WriteFile(here / "run.sh", "echo $$ > program.pid; exec " + Quoted(ProgramPath()) + "\n");
    ASSERT_EQ(mkfifo((here / "UPLOADS.LST").c_str(), 0600), 0);
    ASSERT_TRUE(shell.Start(std::string("TERM=") + m.term + " PS1='$ ' dash -i", here.path())) << shell.Error();
    const auto shows = [&](const std::function<bool(const std::vector<std::string>&)>& holds) {
      return Eventually(kPatience, [&] { return holds(shell.Visible()); });
    };
    const auto rowShows = [&](int row, const std::string& text) {
      return shows([&](const std::vector<std::string>& rows) {
        return rows.size() >= static_cast<std::size_t>(row) && rows[static_cast<std::size_t>(row - 1)] == text;
      });
    };
    const auto anyRow = [](const std::vector<std::string>& rows, const std::string& piece) {
      return std::any_of(rows.begin(), rows.end(),
                         [&](const std::string& row) { return row.find(piece) != std::string::npos; });
    };
    ASSERT_TRUE(rowShows(1, "$")) << "dash's prompt";
    shell.SendKeys("set -m");
    shell.SendKeys("Enter");
    shell.SendKeys("sh run.sh");
    shell.SendKeys("Enter");
    int list = -1;
    ASSERT_TRUE(Eventually(kPatience, [&] {
      list = open((here / "UPLOADS.LST").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return list >= 0;
    })) << "the run opened its list";
    fcntl(list, F_SETFL, 0);
    ASSERT_EQ(write(list, m.first.data(), m.first.size()), static_cast<ssize_t>(m.first.size()));
    if (m.listEndsFirst) {
      close(list);
      list = -1;
    }
    pid_t program = 0;
    ASSERT_TRUE(Eventually(kPatience, [&] {
      program = static_cast<pid_t>(std::atoi(ReadFile(here / "program.pid").c_str()));
      return program > 0;
    }));
    if (m.shownRow > 0) {
      ASSERT_TRUE(rowShows(m.shownRow, m.shown)) << "the run is under way";
    } else {
      ASSERT_TRUE(Eventually(kPatience, [&] { return ProcessState(program) == "S" && !LineModeOn(shell); }));
      EXPECT_FALSE(anyRow(shell.Visible(), m.shown)) << "the text stays in its buffer while the run waits";
    }
    if (m.listEndsFirst) {
      ASSERT_TRUE(Eventually(kPatience, [&] { return shell.Format("#{cursor_y},#{cursor_x}") == "9,31"; }))
          << "the prompt waits";
    }
    ASSERT_FALSE(LineModeOn(shell)) << "the run has the terminal in its own modes";

    ASSERT_EQ(kill(program, SIGTSTP), 0);
    ASSERT_TRUE(Eventually(kPatience, [&] { return ProcessState(program) == "T"; })) << "stopped";
    ASSERT_TRUE(shows([&](const auto& rows) { return anyRow(rows, "Stopped"); })) << "dash's note of the stop";
    EXPECT_EQ(shell.Format("#{cursor_flag}"), "1") << "the cursor is shown";
    shell.SendKeys("stty -a > stopped.modes");
    shell.SendKeys("Enter");
    ASSERT_TRUE(
        Eventually(kPatience, [&] { return ReadFile(here / "stopped.modes").find("icanon") != std::string::npos; }));
    const std::vector<std::string> words = ModeWords(ReadFile(here / "stopped.modes"));
    EXPECT_TRUE(Has(words, "icanon") && Has(words, "echo") && Has(words, "isig"))
        << "the modes at dash's prompt: " << ReadFile(here / "stopped.modes");
    const std::vector<std::string> stopped = shell.Visible();
    if (m.shellRow > 0) {
      const auto note = std::find_if(stopped.begin(), stopped.end(),
                                     [](const std::string& row) { return row.find("Stopped") != std::string::npos; });
      EXPECT_GE(note - stopped.begin() + 1, m.shellRow) << "dash's lines stand below the screen";
      EXPECT_EQ(stopped.at(2), kTitleRow) << "the screen stays as drawn";
      EXPECT_EQ(stopped.at(static_cast<std::size_t>(m.shownRow - 1)), m.shown);
    } else {
      EXPECT_TRUE(anyRow(stopped, m.shown)) << "the text written so far is shown";
    }

    shell.SendKeys("fg");
    shell.SendKeys("Enter");
    EXPECT_TRUE(Eventually(kPatience, [&] { return ProcessState(program) != "T" && !LineModeOn(shell); }))
        << "the run's modes again";
    if (m.shellRow > 0) {
      EXPECT_TRUE(shows([&](const auto& rows) {
        return rows.size() == 25 && rows[2] == kTitleRow && rows[static_cast<std::size_t>(m.shownRow - 1)] == m.shown &&
               !anyRow(rows, "Stopped") && !anyRow(rows, "stty");
      })) << "the whole screen painted anew";
    }
    if (list >= 0) {
      Send(list, m.rest);
      close(list);
    } else {
      // A key typed before the wait took up again is dropped with the others.
      bool ended = false;
      for (int key = 0; key < 10 && !ended; ++key) {
        shell.SendKeys("x");
        for (int look = 0; look < 100 && !ended; ++look) {
          ended = ProcessState(program).empty();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      ASSERT_TRUE(ended) << "a key ends the prompt";
    }
    ASSERT_TRUE(Eventually(kPatience, [&] { return ProcessState(program).empty(); })) << "the run ended";
    shell.SendKeys("C-u");  // a key that went to dash after the run
    shell.SendKeys("echo rc=$?");
    shell.SendKeys("Enter");
    EXPECT_TRUE(shows([&](const auto& rows) { return anyRow(rows, "rc=" + std::to_string(m.status)); }));
    if (!m.lastRow.empty()) {
      EXPECT_TRUE(rowShows(15, m.lastRow));
    }
    EXPECT_EQ(ReadFile(here / "DIR.SAV"), m.dirSav);
  }
}

// A failure, then a stop and a continue at the key prompt: the report line
// and the prompt are painted again with the screen, whole.
TEST_F(TerminalEnds, AContinueAtTheKeyPromptKeepsTheReportWhole) {
  ASSERT_TRUE(StartOnPipe(WithPid(), "UPLOADS.LST\r\n0\r\nF\r\n")) << pane.Error();
  Send(Crlf({"ONE.ZIP  1024 A tool", std::string(31, ' ') + "Files: 14 files in this archive"}));
  EndList();
  const pid_t program = Program();
  ASSERT_TRUE(RowShows(10, kPrompt)) << "the prompt";
  const std::string report = pane.Visible().at(7);
  ASSERT_TRUE(report.starts_with("Illegal function call in module BRNDLW1  at address ")) << report;
  ASSERT_EQ(kill(program, SIGSTOP), 0);
  Scribble();
  ASSERT_EQ(kill(program, SIGCONT), 0);
  EXPECT_TRUE(RowShows(3, kTitleRow));
  EXPECT_TRUE(RowShows(8, report)) << "the report line, with its address";
  EXPECT_TRUE(RowShows(10, kPrompt));
  pane.SendKeys("x");
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  EXPECT_EQ(pane.ExitStatus(), 5);
}

// Text and a Ctrl-D typed while the run's keys are off are discarded at the
// end: the shell's read after the run gets nothing (a Ctrl-D reaching an
// interactive shell would end it).
TEST_F(TerminalEnds, KeysTypedDuringTheRunNeverReachTheShell) {
  ASSERT_TRUE(StartOnPipe(
      "bash -c " + Quoted(Quoted(ProgramPath()) +
                          "; if read -r -t 2 typed; then echo \"typed[$typed]\"; else echo \"nothing[$?]\"; fi")))
      << pane.Error();
  Send(Crlf(Entries(10)));
  ASSERT_TRUE(RowShows(8, Entry(9)));
  pane.SendKeys("echo");
  pane.SendKeys("Space");
  pane.SendKeys("typed");
  pane.SendKeys("Enter");
  pane.SendKeys("C-d");
  Send(Crlf(Entries(10, 10)));
  EndList();
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  const std::vector<std::string> screen = pane.Screen();
  ASSERT_EQ(screen.size(), 25u) << pane.Error();
  EXPECT_EQ(screen[14], " 20  lines read and  0  lines deleted.");
  EXPECT_TRUE(screen[15].starts_with("nothing[")) << "the shell's read got: " << screen[15];
}

// TERM=dumb on a terminal: not one escape byte; the text of the redirected
// route instead. `script` gives the run a terminal of its own and keeps
// every byte sent to it.
TEST_F(TerminalEnds, ADumbTerminalGetsNoEscapeByte) {
  WriteFile(dir / "BRNDL.CFG", ReadFile(SourcePath() + "/examples/BRNDL.CFG"));
  WriteFile(dir / "UPLOADS.LST", ReadFile(SourcePath() + "/examples/UPLOADS.LST"));
  ASSERT_TRUE(pane.Start("TERM=dumb script -qec " + Quoted(ProgramPath()) + " sent.bytes", dir.path())) << pane.Error();
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  EXPECT_EQ(pane.ExitStatus(), 0);
  const std::string sent = ReadFile(dir / "sent.bytes");
  ASSERT_NE(sent.find("lines read and"), std::string::npos) << "the run's text was kept";
  EXPECT_EQ(sent.find('\033'), std::string::npos) << "an escape byte reached the dumb terminal";
  EXPECT_NE(sent.find("Brindlewheat v1.0\r"), std::string::npos) << "the frame's text, as redirected";
}

}  // namespace
}  // namespace bw::e2e
