// A list's own bytes on a terminal that takes no escape sequences (TERM dumb
// or unset), in a real terminal emulator (tmux at 80 by 25): whatever an
// uploader wrote into a description, the window's title, colours, cursor and
// screen stay as they were, and each byte the terminal would have acted on
// is shown as '?' in its place. Redirected, the same lists keep every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/tmux_support.h"

namespace bw::e2e {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);
const std::string kSettings = "LIST.TXT\r\n33\r\nx\r\n";
const std::string kHostile = "\033]0;PWNED\007\033[31m\033[?25l\033[?1049h";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The bytes each C0 control a line can hold (CR, LF and Ctrl-Z end it, NUL
// is left out)
// but BEL and the cursor moves, then DEL.
std::string ReplacedControls() {
  std::string bytes;
  for (int b = 0x01; b < 0x20; ++b) {
    if (b != 0x07 && !(b >= 0x09 && b <= 0x0D) && b != 0x1A) bytes += static_cast<char>(b);
  }
  return bytes + '\x7F';
}

struct Case {
  const char* name;
  const char* locale;
  std::string line;
  /// The row of the screen that shows the line behind its length.
  std::string shown;
};

std::vector<Case> Cases() {
  const std::string controls = ReplacedControls();
  return {
      {"the hostile description", "C.UTF-8", "EVIL.ZIP  1024 " + kHostile + " tail",
       " 49 EVIL.ZIP  1024 ?]0;PWNED?[31m?[?25l?[?1049h tail"},
      {"the hostile description in the C locale", "C", "EVIL.ZIP  1024 " + kHostile + " tail",
       " 49 EVIL.ZIP  1024 ?]0;PWNED?[31m?[?25l?[?1049h tail"},
      {"each C0 byte and DEL, and 0x9B in the C locale", "C",
       "CTRL.ZIP " + controls +
           "\x9B"
           "2J end",
       " " + std::to_string(9 + controls.size() + 7) + " CTRL.ZIP " + std::string(controls.size() + 1, '?') + "2J end"},
      {"UTF-8 text whole, a C1 control as a pair", "C.UTF-8",
       "TEXT.ZIP \xC3\x89t\xC3\xA9 5 \xE2\x82\xAC \xC2\x9B"
       "2J",
       " 25 TEXT.ZIP \xC3\x89t\xC3\xA9 5 \xE2\x82\xAC ??2J"},
  };
}

class ListBytesOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed; the terminal runs cannot be checked";
  }
};

// The shell waits after the program, so that the window's state can be read
// before tmux writes its own line; "#{host}" is the title tmux gives a window
// that set none.
TEST_F(ListBytesOnTerminal, LeaveTheTerminalAsItWasAndShowAQuestionMarkForEachControl) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", kSettings);
    WriteFile(dir / "LIST.TXT", "FIRST.ZIP  1 plain\r\n" + c.line + "\r\nLAST.ZIP  2 plain\r\n");
    TmuxPane pane;
    ASSERT_TRUE(pane.Start(std::string("TERM=dumb LC_ALL=") + c.locale + " " + Quoted(ProgramPath()) +
                               "; status=$?; : > ended; read -r _; exit $status",
                           dir.path()))
        << pane.Error();
    ASSERT_TRUE(Eventually(kPatience, [&] { return FileExists(dir / "ended"); })) << "the run did not end";
    // The summary is the run's last text: once the window shows it, tmux has
    // taken every byte before it.
    std::vector<std::string> rows;
    EXPECT_TRUE(Eventually(kPatience, [&] {
      rows = pane.Visible();
      return std::any_of(rows.begin(), rows.end(),
                         [](const std::string& row) { return row.ends_with(" 3  lines read and  0  lines deleted."); });
    })) << "the summary, behind the last length";
    EXPECT_EQ(pane.Format("#{pane_title}"), pane.Format("#{host}"));
    EXPECT_EQ(pane.Format("#{cursor_flag} #{alternate_on}"), "1 0") << "the cursor shown, the normal screen";
    const std::string attributes = pane.VisibleWithAttributes();
    EXPECT_EQ(attributes.find('\033'), std::string::npos) << "a cell has a colour or an attribute:\n" << attributes;
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.shown), rows.end())
        << "no row shows \"" << c.shown << "\"; the window:\n"
        << attributes;
    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.WaitForEnd(kPatience));
    EXPECT_EQ(pane.ExitStatus(), 0);
  }
}

// What a terminal is given, byte by byte: the printed text as redirected
// output gets it, with each byte a terminal acts on as '?' and nothing else
// changed. `script` gives the run a terminal of its own and keeps every byte
// sent there (its LFs as CR LF, the terminal's own output rule).
std::string AsTheTerminalGetsIt(const std::string& printed, bool utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    const auto b = static_cast<unsigned char>(printed[i]);
    const bool kept = b == 0x07 || (b >= 0x09 && b <= 0x0D);
    const bool c1Pair = utf8 && b == 0xC2 && i + 1 < printed.size() &&
                        static_cast<unsigned char>(printed[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(printed[i + 1]) <= 0x9F;
    if (c1Pair) {
      bytes += "??";
      ++i;
    } else if ((b < 0x20 && !kept) || b == 0x7F || (!utf8 && b >= 0x80 && b <= 0x9F)) {
      bytes += '?';
    } else {
      bytes += b == '\n' ? "\r\n" : std::string(1, static_cast<char>(b));
    }
  }
  return bytes;
}

// The typescript between script's first line and its closing one.
std::string Typescript(const std::string& kept) {
  const std::size_t start = kept.find('\n');
  const std::size_t end = kept.rfind("\nScript done");
  if (start == std::string::npos || end == std::string::npos || end < start) return kept;
  return kept.substr(start + 1, end - start - 1);
}

TEST_F(ListBytesOnTerminal, TheTerminalGetsTheRedirectedBytesWithEachControlReplaced) {
  std::string everyByte = "ALL.ZIP ";
  for (int b = 0; b <= 0xFF; ++b) {
    if (b != 0 && b != '\r' && b != '\n' && b != 0x1A) everyByte += static_cast<char>(b);
  }
  struct Run {
    const char* locale;
    bool utf8;
  };
  for (const Run run : {Run{"C", false}, Run{"C.UTF-8", true}}) {
    SCOPED_TRACE(run.locale);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", kSettings);
    const std::string list =
        "EVIL.ZIP  1024 " + kHostile + "\r\n" + everyByte + "\r\nPAIRS \xC2\x85\xC2\x9B\xC2\xA0\r\n";
    WriteFile(dir / "LIST.TXT", list);
    const RunResult redirected = RunIn(dir.path());
    ASSERT_EQ(redirected.exitStatus, 0) << redirected.errors;
    EXPECT_NE(redirected.output.find("EVIL.ZIP  1024 " + kHostile), std::string::npos)
        << "redirected, the line's bytes as they are";
    EXPECT_NE(redirected.output.find("PAIRS \xC2\x85\xC2\x9B\xC2\xA0"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "DIR.SAV"), list);

    TmuxPane pane;
    ASSERT_TRUE(pane.Start(
        std::string("TERM=dumb LC_ALL=") + run.locale + " script -qec " + Quoted(ProgramPath()) + " sent.bytes",
        dir.path()))
        << pane.Error();
    ASSERT_TRUE(pane.WaitForEnd(kPatience));
    EXPECT_EQ(pane.ExitStatus(), 0);
    const std::string sent = Typescript(ReadFile(dir / "sent.bytes"));
    EXPECT_EQ(sent, AsTheTerminalGetsIt(redirected.output, run.utf8));
    EXPECT_EQ(ReadFile(dir / "DIR.SAV"), list);
  }
}

}  // namespace
}  // namespace bw::e2e
