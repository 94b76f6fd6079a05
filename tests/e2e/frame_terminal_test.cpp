// The program's start and end on a real terminal (tmux at 80 by 25): the
// report under the status screen, the key prompt and the one key that ends
// it, the break keys during a run, and the terminal's modes as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/process_state.h"
#include "e2e/tmux_support.h"

namespace bw::e2e {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);
const std::string kIndent31(31, ' ');
// 62 bytes: the report line, 61 bytes, leaves its last byte on row 8.
const std::string kFilesLine = kIndent31 + "Files: 14 files in this archive";
const std::string kPrompt = "Hit any key to return to system";

std::vector<std::string> Entries(int count, int first = 0) {
  std::vector<std::string> lines;
  for (int i = first; i < first + count; ++i) {
    lines.push_back("ENTRY" + std::to_string(100000 + i) + ".ZIP   202574 02-01-93 An archive");
  }
  return lines;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The program between two readings of the terminal's modes, its exit status
// passed on; `start` is how the program is started.
std::string BetweenModeReadings(const std::string& start) {
  return "stty -g > modes.before; " + start + "; status=$?; stty -g > modes.after; exit $status";
}

// Once the prompt stands on row 10 with the cursor behind it, types a key
// until the program has ended: a key typed before the prompt's wait began is
// dropped with the other waiting keys, so one may not be enough.
bool AnswerPrompt(TmuxPane& pane) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  const std::string behindPrompt = "9," + std::to_string(kPrompt.size());
  while (pane.Format("#{cursor_y},#{cursor_x}") != behindPrompt) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  while (std::chrono::steady_clock::now() < until) {
    pane.SendKeys("x");
    if (pane.WaitForEnd(std::chrono::seconds(2))) return true;
  }
  return false;
}

class FrameOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed; the terminal runs cannot be checked";
  }

  bool Start(const std::string& command) {
    if (!pane.Start(command, dir.path())) return false;
    return pane.Format("#{pane_width}x#{pane_height}") == "80x25";
  }

  void ExpectModesAsFound() {
    const std::string before = ReadFile(dir / "modes.before");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(ReadFile(dir / "modes.after"), before) << "the terminal's modes were not put back";
  }

  TempDir dir;
  TmuxPane pane;
};

// A failure in the middle of the list: the status screen stays, the report
// starts on row 8 over the line shown there, an empty row, the prompt; one key
// ends the program with the failure's code.
TEST_F(FrameOnTerminal, ReportUnderTheStatusScreenThenThePromptAndOneKey) {
  WriteFile(dir / "BRNDL.CFG", "UPLOADS.LST\r\n0\r\nF\r\n");
  WriteFile(dir / "UPLOADS.LST", Crlf({"ONE.ZIP  1024 A tool", kFilesLine, "TWO.ZIP  2048 Another tool"}));
  ASSERT_TRUE(Start(BetweenModeReadings(Quoted(ProgramPath())))) << pane.Error();
  ASSERT_TRUE(AnswerPrompt(pane)) << "the program did not end after a key";
  EXPECT_EQ(pane.ExitStatus(), 5);
  const std::vector<std::string> screen = pane.Screen();
  ASSERT_EQ(screen.size(), 25u) << pane.Error();
  EXPECT_EQ(screen[2], std::string(29, ' ') + "Brindlewheat v1.0") << "the status screen stays";
  const std::string& report = screen[7];
  EXPECT_TRUE(report.starts_with("Illegal function call in module BRNDLW1  at address ")) << report;
  EXPECT_TRUE(report.ends_with(":0168e")) << "the last byte of the line shown stays: " << report;
  EXPECT_EQ(report.size(), kFilesLine.size()) << report;
  EXPECT_EQ(screen[8], "");
  EXPECT_EQ(screen[9], kPrompt);
  // Below the prompt, once the terminal is put back, the lines on standard
  // error that explain the report; then nothing.
  std::size_t row = 10;
  EXPECT_TRUE(screen[row].starts_with("brindlewheat: the marker column in BRNDL.CFG comes to 0")) << screen[row];
  while (row < screen.size() && !screen[row].empty()) ++row;
  EXPECT_GT(row, 11u) << "a hint and what DIR.SAV holds follow";
  for (; row < screen.size(); ++row) EXPECT_EQ(screen[row], "") << "row " << row + 1;
  EXPECT_EQ(ReadFile(dir / "DIR.SAV"), Crlf({"ONE.ZIP  1024 A tool"}));
  ExpectModesAsFound();
}

// With standard input from a file nobody can answer, so no prompt comes.
TEST_F(FrameOnTerminal, NoPromptWithStandardInputFromAFile) {
  WriteFile(dir / "BRNDL.CFG", "UPLOADS.LST\r\n0\r\nF\r\n");
  WriteFile(dir / "UPLOADS.LST", Crlf({"ONE.ZIP  1024 A tool", kFilesLine}));
  ASSERT_TRUE(Start(Quoted(ProgramPath()) + " < /dev/null")) << pane.Error();
  ASSERT_TRUE(pane.WaitForEnd(kPatience)) << "the program waited although no key can come";
  EXPECT_EQ(pane.ExitStatus(), 5);
  const std::vector<std::string> screen = pane.Screen();
  ASSERT_EQ(screen.size(), 25u) << pane.Error();
  EXPECT_TRUE(screen[7].starts_with("Illegal function call in module BRNDLW1  at address ")) << screen[7];
  std::size_t row = 8;
  EXPECT_TRUE(screen[row].starts_with("brindlewheat: ")) << "the explanation on standard error: " << screen[row];
  while (row < screen.size() && !screen[row].empty()) ++row;
  for (; row < screen.size(); ++row) EXPECT_EQ(screen[row], "") << "row " << row + 1;
}

// The list comes through a named pipe, so the run is certainly under way when
// the keys are typed: Ctrl-C, Ctrl-\, Ctrl-Z and Ctrl-S change nothing, and
// the run ends normally with DIR.SAV whole.
TEST_F(FrameOnTerminal, BreakKeysDuringARunChangeNothing) {
  WriteFile(dir / "BRNDL.CFG", "UPLOADS.LST\r\n32\r\nF\r\n");
  ASSERT_EQ(mkfifo((dir / "UPLOADS.LST").c_str(), 0600), 0);
  ASSERT_TRUE(Start(BetweenModeReadings(Quoted(ProgramPath())))) << pane.Error();
  // The program opens its list once its break keys are off.
  const int list = open((dir / "UPLOADS.LST").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(list, 0);
  const std::string firstPart = Crlf(Entries(200));
  const std::string secondPart = Crlf(Entries(200, 200));
  EXPECT_EQ(write(list, firstPart.data(), firstPart.size()), static_cast<ssize_t>(firstPart.size()));
  for (const char* key : {"C-c", "C-\\", "C-z", "C-s"}) pane.SendKeys(key);
  EXPECT_EQ(write(list, secondPart.data(), secondPart.size()), static_cast<ssize_t>(secondPart.size()));
  close(list);
  ASSERT_TRUE(pane.WaitForEnd(kPatience)) << "the run did not finish";
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_EQ(ReadFile(dir / "DIR.SAV"), firstPart + secondPart);
  const std::vector<std::string> screen = pane.Screen();
  ASSERT_EQ(screen.size(), 25u) << pane.Error();
  EXPECT_EQ(screen[14], " 400  lines read and  0  lines deleted.");
  ExpectModesAsFound();
}

TEST_F(FrameOnTerminal, NormalEndLeavesTheModesAsFound) {
  WriteFile(dir / "BRNDL.CFG", ReadFile(SourcePath() + "/examples/BRNDL.CFG"));
  WriteFile(dir / "UPLOADS.LST", ReadFile(SourcePath() + "/examples/UPLOADS.LST"));
  ASSERT_TRUE(Start(BetweenModeReadings(Quoted(ProgramPath())))) << pane.Error();
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  EXPECT_EQ(pane.ExitStatus(), 0);
  ExpectModesAsFound();
}

// SIGTERM while the run waits for more of its list: the end of every run,
// with the status 128 + 15 and the terminal's modes put back.
TEST_F(FrameOnTerminal, TerminationLeavesTheModesAsFound) {
  WriteFile(dir / "BRNDL.CFG", "UPLOADS.LST\r\n32\r\nF\r\n");
  ASSERT_EQ(mkfifo((dir / "UPLOADS.LST").c_str(), 0600), 0);
  ASSERT_TRUE(Start(BetweenModeReadings("sh -c 'echo $$ > program.pid; exec \"$0\"' " + Quoted(ProgramPath()))))
      << pane.Error();
  const int list = open((dir / "UPLOADS.LST").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(list, 0);
  const std::string firstPart = Crlf(Entries(50));
  EXPECT_EQ(write(list, firstPart.data(), firstPart.size()), static_cast<ssize_t>(firstPart.size()));
  const pid_t program = static_cast<pid_t>(std::atoi(ReadFile(dir / "program.pid").c_str()));
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGTERM), 0);
  // More of the list lets the run go on to its next line, where it ends.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  const std::string secondPart = Crlf(Entries(50, 50));
  [[maybe_unused]] const ssize_t written = write(list, secondPart.data(), secondPart.size());
  close(list);
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  EXPECT_EQ(pane.ExitStatus(), 128 + SIGTERM);
  const std::string dirSav = ReadFile(dir / "DIR.SAV");
  EXPECT_TRUE((firstPart + secondPart).starts_with(dirSav));
  EXPECT_TRUE(dirSav.empty() || dirSav.ends_with("\r\n")) << "whole lines only";
  ExpectModesAsFound();
}

// A stop and a continue that reach a run in the foreground with no shell in
// between (kill -STOP, kill -CONT): the handler of SIGCONT takes the terminal
// again, but the modes put back at the end are still the ones found at start,
// not the program's own raw ones.
TEST_F(FrameOnTerminal, AContinueInTheForegroundKeepsTheModesFound) {
  WriteFile(dir / "BRNDL.CFG", "UPLOADS.LST\r\n32\r\nF\r\n");
  ASSERT_EQ(mkfifo((dir / "UPLOADS.LST").c_str(), 0600), 0);
  ASSERT_TRUE(Start(BetweenModeReadings("sh -c 'echo $$ > program.pid; exec \"$0\"' " + Quoted(ProgramPath()))))
      << pane.Error();
  const int list = open((dir / "UPLOADS.LST").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(list, 0);
  const std::string firstPart = Crlf(Entries(20));
  EXPECT_EQ(write(list, firstPart.data(), firstPart.size()), static_cast<ssize_t>(firstPart.size()));
  const pid_t program = static_cast<pid_t>(std::atoi(ReadFile(dir / "program.pid").c_str()));
  ASSERT_GT(program, 0);
  const auto state = [&] { return ProcessState(program); };
  // The state that ended the wait is the one judged: read again, it may have
  // moved on (under wine the process wakes now and then for its server).
  const auto waitFor = [&](const std::string& wanted) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      if (state() == wanted) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  ASSERT_EQ(kill(program, SIGSTOP), 0);
  EXPECT_TRUE(waitFor("T")) << "stopped";
  ASSERT_EQ(kill(program, SIGCONT), 0);
  EXPECT_TRUE(waitFor("S")) << "waiting for its list again";
  const std::string secondPart = Crlf(Entries(20, 20));
  EXPECT_EQ(write(list, secondPart.data(), secondPart.size()), static_cast<ssize_t>(secondPart.size()));
  close(list);
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_EQ(ReadFile(dir / "DIR.SAV"), firstPart + secondPart);
  ExpectModesAsFound();
}

// --help and --version on a terminal: their text from the top row, where the
// shell left the cursor (no screen cleared, no status screen drawn), and the
// terminal's modes as found, even with BRNDL.CFG and its list at hand.
TEST(OptionsOnTerminal, AnswerWithoutTheScreenOrAModeChange) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed; the terminal runs cannot be checked";
  for (const std::string option : {"--help", "-V"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    TmuxPane pane;
    WriteFile(dir / "BRNDL.CFG", "UPLOADS.LST\r\n32\r\nF\r\n");
    WriteFile(dir / "UPLOADS.LST", Crlf({"ONE.ZIP  1024 A tool"}));
    ASSERT_TRUE(pane.Start("clear; " + BetweenModeReadings(Quoted(ProgramPath()) + " " + option), dir.path()))
        << pane.Error();
    ASSERT_TRUE(pane.WaitForEnd(kPatience)) << "the program did not end";
    EXPECT_EQ(pane.ExitStatus(), 0);
    const std::vector<std::string> screen = pane.Screen();
    ASSERT_FALSE(screen.empty()) << pane.Error();
    EXPECT_TRUE(screen[0].starts_with(option == "--help" ? "Usage: brindlewheat" : "brindlewheat ")) << screen[0];
    for (const std::string& row : screen) EXPECT_EQ(row.find("Brindlewheat v1.0"), std::string::npos) << row;
    EXPECT_FALSE(FileExists(dir / "DIR.SAV"));
    const std::string before = ReadFile(dir / "modes.before");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(ReadFile(dir / "modes.after"), before);
  }
}

// A terminal smaller than the screen changes nothing the run does: it shows
// the top-left part of the 80 by 25 screen, the run ends as on 80 by 25, and
// DIR.SAV is whole. (On a PC a screen too small was a mode the user chose; a
// window's size is an accident of the moment.)
TEST(FrameOnSmallTerminal, ASmallTerminalShowsTheTopLeftOfTheScreen) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed; the terminal runs cannot be checked";
  struct Case {
    int columns, rows;
  };
  const std::string list = Crlf(
      {"ONE.ZIP  1024 A tool", "     " + std::string(26, ' ') + "Files: two of them", "TWO.ZIP  2048 Another tool"});
  for (const Case& c : {Case{80, 14}, Case{40, 25}, Case{60, 20}}) {
    const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    SCOPED_TRACE(size);
    TempDir dir;
    TmuxPane pane;
    WriteFile(dir / "BRNDL.CFG", "UPLOADS.LST\r\n32\r\nF\r\n");
    WriteFile(dir / "UPLOADS.LST", list);
    ASSERT_TRUE(pane.Start(Quoted(ProgramPath()) + " < /dev/null 2> note", dir.path(), c.columns, c.rows))
        << pane.Error();
    ASSERT_EQ(pane.Format("#{pane_width}x#{pane_height}"), size);
    ASSERT_TRUE(pane.WaitForEnd(kPatience)) << "the run did not end";
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_EQ(ReadFile(dir / "DIR.SAV"), Crlf({"ONE.ZIP  1024 A tool", "TWO.ZIP  2048 Another tool"}));
    const std::vector<std::string> shown = pane.Screen();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[2].substr(0, std::min<std::size_t>(shown[2].size(), 46)),
              std::string(std::string(29, ' ') + "Brindlewheat v1.0").substr(0, static_cast<std::size_t>(c.columns)));
    EXPECT_NE(ReadFile(dir / "note").find("showed only part of the status screen"), std::string::npos);
  }
}

}  // namespace
}  // namespace bw::e2e
