#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/tmux_support.h"
#include "picture/cp437.h"

namespace bw::e2e {
namespace {

using Screen = std::vector<std::string>;

const std::string kCredit = "Cleans upload lists for bulletin boards";
const std::string kCrLf = "\r\n";
const std::string kBlanks20(20, ' ');
const std::string kBlanks80(80, ' ');

// One row of a screen: each text placed from its column, the row's trailing
// blanks cut as capture-pane cuts them. Texts are bytes, shown as the PC shows them.
std::string Row(const std::vector<std::pair<int, std::string>>& pieces) {
  std::vector<std::string> cells(80, " ");
  for (const auto& [column, text] : pieces) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      cells[column - 1 + i] = std::string(picture::Cp437Glyph(static_cast<unsigned char>(text[i])));
    }
  }
  while (!cells.empty() && cells.back() == " ") cells.pop_back();
  std::string row;
  for (const std::string& cell : cells) row += cell;
  return row;
}

// The rows every finished run shows: the title, the credit line and row 6
// with the last status word, the last length and the found count (or none).
Screen FinishedScreen(const std::string& status, const std::string& length, const std::string& found,
                      const std::string& summary) {
  Screen screen(25);
  screen[2] = Row({{30, "Brindlewheat v1.0"}});
  screen[3] = Row({{20, kCredit}});
  screen[5] = Row({{2, "Action: "}, {10, status}, {30, "Line Length: "}, {43, length}, {60, "Found: "}, {67, found}});
  screen[14] = Row({{1, summary}});
  return screen;
}

// What the redirected route prints for the frame: each text with its end of line.
const std::string kFrameText = "Brindlewheat v1.0\r\n" + kCredit + "\r\nAction: \r\nLine Length: \r\nFound: \r\n";
std::string Status(const std::string& word) { return kBlanks20 + kCrLf + word + kCrLf; }

// A list, the settings that name it, and what a run must leave on the
// terminal and, redirected, in the file.
struct ListCase {
  const char* name;
  std::string settings;
  std::string list;
  Screen screen;
  std::string printed;
};

std::vector<ListCase> Cases() {
  std::vector<ListCase> cases;
  {
    // Column 11, action U: only the "Uploaded by: " line is left out.
    const std::string entry = "ABC.ZIP  1024 A tool";
    const std::string uploader = std::string(10, ' ') + "Uploaded by: Somebody Else, Somewhere";
    const std::string note = std::string(10, ' ') + "Shareware.";
    ListCase c{"a short list", "LIST.TXT\r\n11\r\nu\r\n", entry + kCrLf + uploader + kCrLf + note + kCrLf,
               FinishedScreen("Writing", " 20 ", " 1 ", " 3  lines read and  1  lines deleted."), ""};
    c.printed = kFrameText + Status("Reading") + kBlanks80 + kCrLf + " 20 " + entry + Status("Writing") +
                Status("Reading") + kBlanks80 + kCrLf + " 47 " + uploader + Status("Checking") + Status("Type 2") +
                " 1 " + Status("Reading") + kBlanks80 + kCrLf + " 20 " + note + Status("Checking") + Status("Writing") +
                kBlanks80 + kCrLf + " 20 " + " 3 " + " lines read and " + " 1 " + " lines deleted." + kCrLf;
    cases.push_back(c);
  }
  {
    // The 150-byte line wraps onto row 9, where its tail stays; the length
    // field keeps the last digit of " 150 " after " 5 ".
    std::string longLine = "LONG.ZIP ";
    for (char c = 'a'; longLine.size() < 150; c = c == 'z' ? 'a' : c + 1) longLine += c;
    ListCase c{"a line longer than a row", "LIST.TXT\r\n33\r\nx\r\n", longLine + kCrLf + "SHORT" + kCrLf,
               FinishedScreen("Writing", " 5 0 ", "", " 2  lines read and  0  lines deleted."), ""};
    c.screen[8] = Row({{1, longLine.substr(80)}});
    // On the redirected route the output column runs on past 80: the long
    // line and the blanks after it each start on a fresh line.
    c.printed = kFrameText + Status("Reading") + kBlanks80 + kCrLf + " 150 " + kCrLf + longLine + kCrLf +
                Status("Writing") + Status("Reading") + kBlanks80 + kCrLf + " 5 " + "SHORT" + Status("Writing") +
                kBlanks80 + kCrLf + " 5 " + " 2 " + " lines read and " + " 0 " + " lines deleted." + kCrLf;
    cases.push_back(c);
  }
  {
    // Every byte from 0x80 up, then bytes below 0x20 without an action and
    // 0x7F: all shown as the PC's characters, the last 52 on row 9. (0x1A
    // would end the list as a text file.)
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
    high += "\x01\x08\x1b\x7f";
    ListCase c{"bytes from 0x80 up", "LIST.TXT\r\n33\r\nx\r\n", high + kCrLf,
               FinishedScreen("Writing", " 132 ", "", " 1  lines read and  0  lines deleted."), ""};
    c.screen[8] = Row({{1, high.substr(80)}});
    c.printed = kFrameText + Status("Reading") + kBlanks80 + kCrLf + " 132 " + kCrLf + high + kCrLf +
                Status("Writing") + kBlanks80 + kCrLf + " 132 " + " 1 " + " lines read and " + " 0 " +
                " lines deleted." + kCrLf;
    cases.push_back(c);
  }
  {
    // A line of 1400 bytes fills rows 8 to 24 with its first 1360 and then
    // scrolls rows 1 to 24 up once for its last 40: the frame moves up a row,
    // row 25 stays, and the later fields are drawn at their rows over
    // whatever the scroll brought there.
    std::string line = "SCROLL.ZIP ";
    for (char c = 'a'; line.size() < 1400; c = c == 'z' ? 'a' : c + 1) line += c;
    auto bytes = [&](int from, int to) { return line.substr(from - 1, to - from + 1); };
    ListCase c{"a line that scrolls the screen", "LIST.TXT\r\n33\r\nx\r\n", line + kCrLf, Screen(25), ""};
    c.screen[1] = Row({{30, "Brindlewheat v1.0"}});
    c.screen[2] = Row({{20, kCredit}});
    c.screen[4] = Row({{2, "Action: "}, {10, "Reading"}, {30, "Line Length: "}, {43, " 1400 "}, {60, "Found: "}});
    c.screen[5] = Row({{10, "Writing"}, {43, " 1400 "}});
    c.screen[6] = Row({{1, bytes(1, 80)}});
    for (int row = 9; row <= 23; ++row) c.screen[row - 1] = Row({{1, bytes((row - 7) * 80 + 1, (row - 6) * 80)}});
    c.screen[14] = Row({{1, " 1  lines read and  0  lines deleted."}, {38, bytes(678, 720)}});
    c.screen[23] = Row({{1, bytes(1361, 1400)}});
    c.printed = kFrameText + Status("Reading") + kBlanks80 + kCrLf + " 1400 " + kCrLf + line + kCrLf +
                Status("Writing") + kBlanks80 + kCrLf + " 1400 " + " 1 " + " lines read and " + " 0 " +
                " lines deleted." + kCrLf;
    cases.push_back(c);
  }
  return cases;
}

// How long a tmux test waits for a state before it fails (and its server is
// killed with the pane): long enough for a loaded machine.
constexpr auto kPatience = std::chrono::seconds(30);

std::string Visible(const Screen& screen) {
  std::string text;
  for (std::size_t i = 0; i < screen.size(); ++i) text += std::to_string(i + 1) + "|" + screen[i] + "\n";
  return text;
}

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed; the runs in a terminal cannot be checked";
  }

  // What is left of the test's patience: all its runs together give up after
  // kPatience, not each of them.
  std::chrono::milliseconds Left() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
  }
  const std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + kPatience;

  // Runs `command` in an 80x25 window and returns the screen it leaves, with
  // its exit status in `status`. A loaded machine may show the window's last
  // screen a moment after the command ended: the screen is read again until it
  // is `expected`, for at most kPatience, and the last one read is returned.
  Screen RunInWindow(const std::string& command, const std::string& directory, int& status, const Screen& expected) {
    TmuxPane pane;
    EXPECT_TRUE(pane.Start(command, directory)) << pane.Error();
    EXPECT_EQ(pane.Format("#{pane_width}x#{pane_height}"), "80x25");
    EXPECT_TRUE(pane.WaitForEnd(Left())) << "the run did not end";
    status = pane.ExitStatus();
    const auto until = deadline_;
    Screen screen = pane.Screen();
    while (Visible(screen) != Visible(expected) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      screen = pane.Screen();
    }
    EXPECT_EQ(pane.Error(), "");
    return screen;
  }
};

TEST_F(TerminalRun, ShowsTheStatusScreenExactly) {
  for (const ListCase& c : Cases()) {
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", c.settings);
    WriteFile(dir / "LIST.TXT", c.list);
    int status = -1;
    const Screen screen = RunInWindow("'" + ProgramPath() + "'", dir.path(), status, c.screen);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(Visible(screen), Visible(c.screen)) << c.name;
  }
}

// Redirected, the printed text goes to the file byte for byte and the
// terminal the program was started from is not touched.
TEST_F(TerminalRun, RedirectedPrintsTheTextAndLeavesTheTerminalAlone) {
  for (const ListCase& c : Cases()) {
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", c.settings);
    WriteFile(dir / "LIST.TXT", c.list);
    int status = -1;
    const Screen screen = RunInWindow("'" + ProgramPath() + "' > printed", dir.path(), status, Screen(25));
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(Visible(screen), Visible(Screen(25))) << c.name;
    EXPECT_EQ(ReadFile(dir / "printed"), c.printed) << c.name;
  }
}

// The bundled example, with the terminal's cursor read back while the window
// still runs: shown again, at row 16, column 1, below the summary.
TEST_F(TerminalRun, TheExampleEndsWithTheCursorShownBelowTheSummary) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", ReadFile(SourcePath() + "/examples/BRNDL.CFG"));
  WriteFile(dir / "UPLOADS.LST", ReadFile(SourcePath() + "/examples/UPLOADS.LST"));
  TmuxPane pane;
  // The shell waits for a key after the program, so that the cursor can be
  // read before tmux writes its own line; it then ends with the program's status.
  ASSERT_TRUE(pane.Start("'" + ProgramPath() + "'; status=$?; : > ended; read -r _; exit $status", dir.path()))
      << pane.Error();
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!FileExists(dir / "ended") && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(FileExists(dir / "ended")) << "the run did not end";
  EXPECT_EQ(pane.Format("#{cursor_flag} #{cursor_y} #{cursor_x}"), "1 15 0") << "shown, at row 16, column 1";
  pane.SendKeys("Enter");
  ASSERT_TRUE(pane.WaitForEnd(kPatience));
  EXPECT_EQ(pane.ExitStatus(), 0);
  Screen expected = FinishedScreen("Type 2", " 53 ", " 8 ", " 35  lines read and  8  lines deleted.");
  EXPECT_EQ(Visible(pane.Screen()), Visible(expected));
}

}  // namespace
}  // namespace bw::e2e
