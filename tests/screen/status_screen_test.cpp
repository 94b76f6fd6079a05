#include "screen/status_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/call_site.h"
#include "fakes/memory_byte_sink.h"
#include "screen/console.h"
#include "screen/grid_console.h"
#include "screen/stream_console.h"
#include "support/screen_support.h"

namespace bw {
namespace {

using picture::CellPosition;
using platform::MemoryByteSink;
using testing::BlankScreen;
using testing::CursorOf;
using testing::OnGrid;
using testing::OnStream;
using testing::Padded;
using testing::Put;

const std::string kCredit = "Cleans upload lists for bulletin boards";

// The status screen on the display.
struct OnScreen : OnGrid {
  StatusScreen<GridConsole> screen{console};
};

// The status screen on standard output.
struct Redirected : OnStream {
  explicit Redirected(std::size_t capacity = platform::BufferedSink::kDefaultCapacity) : OnStream(capacity) {}
  StatusScreen<StreamConsole> screen{console};
};

// The frame as ShowFrame leaves it on a blank 80 by 25 screen.
std::vector<std::string> Frame() {
  auto rows = BlankScreen();
  Put(rows, 3, 30, "Brindlewheat v1.0");
  Put(rows, 4, 20, kCredit);
  Put(rows, 6, 2, "Action: ");
  Put(rows, 6, 30, "Line Length: ");
  Put(rows, 6, 60, "Found: ");
  return rows;
}

std::string Letters(std::size_t count, char first = 'A') {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>(first + i % 26));
  return text;
}

TEST(StatusScreen, FrameLayout) {
  OnScreen s;
  for (int row = 1; row <= 25; ++row) s.display.SetRow(row, std::string(80, '#'));
  s.screen.ShowFrame();
  EXPECT_EQ(s.Shown(), Frame());
  EXPECT_EQ(CursorOf(s.console), (CellPosition{7, 1}));
}

// Each operation and the Console calls it stands for.
struct Operation {
  const char* name;
  std::function<void(StatusView&)> operation;
  std::function<void(Console&)> steps;
};

std::vector<Operation> Operations() {
  static const std::string line120 = Letters(120);
  static const std::string line90 = Letters(90);
  static const std::string line76 = Letters(76);
  static const std::string line80 = Letters(80);
  const auto lineSteps = [](float length, std::string_view line) {
    return [length, line](Console& c) {
      c.MoveCursor(8, 1);
      c.PrintText(std::string(80, ' '), false);
      c.MoveCursor(6, 43);
      c.PrintNumber(length);
      c.MoveCursor(8, 1);
      c.PrintText(line, false);
    };
  };
  const auto statusSteps = [](std::string_view word) {
    return [word](Console& c) {
      c.MoveCursor(6, 10);
      c.PrintText(std::string(20, ' '), true);
      c.MoveCursor(6, 10);
      c.PrintText(word, true);
    };
  };
  return {
      {"ShowFrame", [](StatusView& v) { v.ShowFrame(); },
       [](Console& c) {
         c.ClearScreen();
         c.MoveCursor(3, 30);
         c.PrintText("Brindlewheat v1.0", true);
         c.MoveCursor(4, 20);
         c.PrintText(kCredit, true);
         c.MoveCursor(6, 2);
         c.PrintText("Action: ", true);
         c.MoveCursor(6, 30);
         c.PrintText("Line Length: ", true);
         c.MoveCursor(6, 60);
         c.PrintText("Found: ", true);
       }},
      {"ShowStatus Checking", [](StatusView& v) { v.ShowStatus(Step::kChecking); }, statusSteps("Checking")},
      {"ShowStatus Writing", [](StatusView& v) { v.ShowStatus(Step::kWriting); }, statusSteps("Writing")},
      {"ShowLine of 120", [](StatusView& v) { v.ShowLine(120, line120); }, lineSteps(120, line120)},
      {"ShowLine of 90", [](StatusView& v) { v.ShowLine(90, line90); }, lineSteps(90, line90)},
      {"ShowLine of 76", [](StatusView& v) { v.ShowLine(76, line76); }, lineSteps(76, line76)},
      {"ShowLine of 80", [](StatusView& v) { v.ShowLine(80, line80); }, lineSteps(80, line80)},
      {"ShowLine with a tab", [](StatusView& v) { v.ShowLine(5, "a\tb\rc"); }, lineSteps(5, "a\tb\rc")},
      {"ShowLine at the end", [](StatusView& v) { v.ShowLine(42, ""); }, lineSteps(42, "")},
      {"ShowDeleted", [](StatusView& v) { v.ShowDeleted(17); },
       [](Console& c) {
         c.MoveCursor(6, 67);
         c.PrintNumber(17);
       }},
      {"ShowSummary", [](StatusView& v) { v.ShowSummary(1234, 5); },
       [](Console& c) {
         c.MoveCursor(15, 1);
         c.PrintNumber(1234);
         c.PrintText(" lines read and ", false);
         c.PrintNumber(5);
         c.PrintText(" lines deleted.", true);
       }},
  };
}

// On the display each operation leaves the cells and the cursor of its steps,
// run on a second console over the same start: as the first operation on a
// screen the terminal drew, and on a console in use.
TEST(StatusScreen, OnTheDisplayEachOperationLeavesWhatItsStepsLeave) {
  for (const Operation& o : Operations()) {
    for (const bool inUse : {false, true}) {
      SCOPED_TRACE(std::string(o.name) + (inUse ? ", console in use" : ", first operation"));
      OnScreen viewed;
      OnGrid steps;
      for (int row = 1; row <= 25; ++row) {
        const std::string junk = Letters(80, static_cast<char>('a' + row % 3));
        viewed.display.SetRow(row, junk);
        steps.display.SetRow(row, junk);
      }
      if (inUse) {
        viewed.console.MoveCursor(1, 1);
        steps.console.MoveCursor(1, 1);
      }
      o.operation(viewed.screen);
      o.steps(steps.console);
      EXPECT_EQ(viewed.Shown(), steps.Shown());
      EXPECT_EQ(CursorOf(viewed.console), CursorOf(steps.console));
    }
  }
}

// On standard output each operation sends the bytes of its steps in the same
// host writes and leaves the same output column, from any output column and
// whether or not the buffer has room for all of it. A last print shows the
// column: an empty text gets a line end first only past column 81, ten
// bytes past column 71.
TEST(StatusScreen, OnStandardOutputEachOperationWritesWhatItsStepsWrite) {
  for (const Operation& o : Operations()) {
    for (const std::size_t lead : {0, 1, 30, 56, 57, 60, 61, 65, 79, 80, 120}) {
      for (const std::size_t capacity : {std::size_t{64}, std::size_t{150}, std::size_t{65536}}) {
        for (const std::string_view probe : {"", "0123456789"}) {
          SCOPED_TRACE(std::string(o.name) + ", output column " + std::to_string(lead + 1) + ", buffer " +
                       std::to_string(capacity) + ", then \"" + std::string(probe) + "\"");
          Redirected viewed(capacity);
          OnStream steps(capacity);
          const std::string before(lead, 'x');
          viewed.console.PrintText(before, false);
          steps.console.PrintText(before, false);
          o.operation(viewed.screen);
          o.steps(steps.console);
          EXPECT_EQ(CursorOf(viewed.console), CursorOf(steps.console));
          viewed.console.PrintText(probe, false);
          steps.console.PrintText(probe, false);
          viewed.sink.Flush();
          steps.sink.Flush();
          EXPECT_EQ(viewed.writes, steps.writes);
        }
      }
    }
  }
}

TEST(StatusScreen, Summary) {
  struct Case {
    float read, deleted;
    const char* row15;
  };
  for (const Case& c :
       {Case{1234, 5, " 1234  lines read and  5  lines deleted."}, Case{0, 0, " 0  lines read and  0  lines deleted."},
        Case{16777216, 16777216, " 1.677722E+07  lines read and  1.677722E+07  lines deleted."}}) {
    SCOPED_TRACE(c.row15);
    OnScreen s;
    s.screen.ShowFrame();
    s.screen.ShowSummary(c.read, c.deleted);
    auto expected = Frame();
    Put(expected, 15, 1, c.row15);
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{16, 1}));
  }
}

TEST(StatusScreen, FieldsOfRowSix) {
  OnScreen s;
  s.screen.ShowFrame();
  EXPECT_EQ(s.ShownRow(6),
            Padded(" Action: " + std::string(20, ' ') + "Line Length: " + std::string(17, ' ') + "Found: "));

  s.screen.ShowStatus(Step::kChecking);
  s.screen.ShowStatus(Step::kType1);
  EXPECT_EQ(s.ShownRow(6).substr(9, 20), Padded("Type 1", 20));
  EXPECT_EQ(CursorOf(s.console), (CellPosition{7, 1}));

  // The length field is not blanked first.
  s.screen.ShowLine(100, Letters(100));
  s.screen.ShowLine(5, "abcde");
  EXPECT_EQ(s.ShownRow(6).substr(42, 5), " 5 0 ");

  EXPECT_EQ(s.ShownRow(6).substr(66), Padded("", 14));
  s.screen.ShowDeleted(1);
  EXPECT_EQ(s.ShownRow(6).substr(66), Padded(" 1 ", 14));
  s.screen.ShowDeleted(12);
  EXPECT_EQ(s.ShownRow(6).substr(59), Padded("Found:  12 ", 21));
}

// A shorter length leaves the cells behind it as a longer one left them,
// whether the lines go their quick way or not.
TEST(StatusScreen, TheLengthFieldKeepsWhatALongerLengthLeftBehind) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, std::string>> lines;
    std::string cells;  // row 6 from column 43
  };
  const std::vector<Case> cases = {
      {"100 bytes, then 5", {{100, Letters(100)}, {5, "abcde"}}, " 5 0 "},
      {"a line holding a control byte, then more digits",
       {{100, std::string(99, 'a') + "\x01"}, {5, "ABCDE"}, {10, "0123456789"}},
       " 10  "},
      {"1500 (a line that would scroll the frame shown shorter), then 7",
       {{1500, Letters(1000)}, {7, "abcdefg"}},
       " 7 00 "},
      {"1024, then 1023", {{1024, Letters(1024)}, {1023, Letters(1023)}}, " 1023 "},
      {"a count of 123456, then 7", {{123456, "x"}, {7, "abcdefg"}}, " 7 3456 "},
      {"7, then 123456", {{7, "abcdefg"}, {123456, "x"}}, " 123456 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnScreen s;
    s.screen.ShowFrame();
    for (const auto& [length, line] : c.lines) {
      s.screen.ShowLine(length, line);
      s.screen.ShowStatus(Step::kReading);
    }
    EXPECT_EQ(s.ShownRow(6).substr(29, 13 + c.cells.size()), "Line Length: " + c.cells);
  }
}

TEST(StatusScreen, LineField) {
  struct Case {
    const char* name;
    std::vector<std::size_t> lengths;  // shown one after the other, each its own letters
    CellPosition cursor;
  };
  const std::vector<Case> cases = {
      {"80 bytes", {80}, {8, 81}},
      {"81 bytes", {81}, {9, 2}},
      {"200 then 90 bytes", {200, 90}, {9, 11}},
      {"1360 bytes", {1360}, {24, 81}},
      {"1361 bytes scroll once", {1361}, {24, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnScreen s;
    s.screen.ShowFrame();
    auto expected = Frame();
    char first = 'A';
    for (std::size_t length : c.lengths) {
      const std::string line = Letters(length, first);
      s.screen.ShowLine(static_cast<float>(length), line);
      Put(expected, 8, 1, std::string(80, ' '));
      Put(expected, 6, 43, " " + std::to_string(length) + " ");
      for (std::size_t at = 0; at < line.size(); at += 80) {
        const int row = 8 + static_cast<int>(at / 80);
        if (row > 24) {
          expected.erase(expected.begin());
          expected.insert(expected.begin() + 23, std::string(80, ' '));
        }
        Put(expected, std::min(row, 24), 1, line.substr(at, 80));
      }
      first = 'a';
    }
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), c.cursor);
  }
}

TEST(StatusScreen, LongLineScrollsTheFrame) {
  OnScreen s;
  s.screen.ShowFrame();
  s.screen.ShowLine(1361, std::string(1361, 'x'));
  EXPECT_EQ(s.ShownRow(2).substr(29, 17), "Brindlewheat v1.0");
  EXPECT_EQ(s.ShownRow(5).substr(0, 9), " Action: ");
  EXPECT_EQ(s.ShownRow(6), Padded(""));
  // Later fields write where they always do, over what the scroll brought.
  s.screen.ShowStatus(Step::kReading);
  EXPECT_EQ(s.ShownRow(6), Padded(std::string(9, ' ') + "Reading"));
  EXPECT_EQ(s.ShownRow(25), Padded(""));
}

TEST(StatusScreen, LineHoldingAFormFeed) {
  OnScreen s;
  s.screen.ShowFrame();
  s.screen.ShowLine(5, "ab\fcd");
  auto expected = BlankScreen();
  Put(expected, 1, 1, "cd");
  EXPECT_EQ(s.Shown(), expected);

  s.screen.ShowStatus(Step::kReading);
  s.screen.ShowLine(3, "xyz");
  s.screen.ShowDeleted(1);
  s.screen.ShowLine(3, "");
  s.screen.ShowSummary(2, 1);
  Put(expected, 6, 10, "Reading");
  Put(expected, 6, 43, " 3 ");
  Put(expected, 6, 67, " 1 ");
  Put(expected, 15, 1, " 2  lines read and  1  lines deleted.");
  EXPECT_EQ(s.Shown(), expected);
}

TEST(StatusScreen, EndOfRunLeavesTheLastLengthAndABlankLineField) {
  OnScreen s;
  s.screen.ShowFrame();
  s.screen.ShowLine(42, Letters(42));
  s.screen.ShowLine(42, "");
  EXPECT_EQ(s.ShownRow(6).substr(42, 4), " 42 ");
  EXPECT_EQ(s.ShownRow(8), Padded(""));
  EXPECT_EQ(CursorOf(s.console), (CellPosition{8, 1}));
}

// Nothing in the screen's operations can fail on the 80 by 25 screen, but a
// failure that comes without a call of its own (memory running out) is
// reported at the call under way: each operation leaves the call its
// separate calls would have noted last.
TEST(StatusScreen, EachOperationLeavesItsLastCallNoted) {
  struct Case {
    const char* name;
    std::function<void(StatusView&)> operation;
    CallSite site;
  };
  const std::vector<Case> cases = {
      {"ShowFrame", [](StatusView& v) { v.ShowFrame(); }, CallSite::kFrameFoundPrint},
      {"ShowStatus", [](StatusView& v) { v.ShowStatus(Step::kReading); }, CallSite::kStatusWordPrint},
      {"ShowLine", [](StatusView& v) { v.ShowLine(1, "a"); }, CallSite::kLineTextPrint},
      {"ShowDeleted", [](StatusView& v) { v.ShowDeleted(1); }, CallSite::kDeletedPrint},
      {"ShowSummary", [](StatusView& v) { v.ShowSummary(1, 0); }, CallSite::kSummaryEndPrint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      OnScreen s;
      NoteCall(CallSite::kNone);
      c.operation(s.screen);
      EXPECT_EQ(CurrentLocation().offset, static_cast<std::uint16_t>(c.site)) << "on the display";
    }
    {
      Redirected r;
      NoteCall(CallSite::kNone);
      c.operation(r.screen);
      EXPECT_EQ(CurrentLocation().offset, static_cast<std::uint16_t>(c.site)) << "on standard output";
    }
  }
  NoteCall(CallSite::kNone);
}

TEST(StatusScreen, RedirectedBytes) {
  Redirected s;
  s.screen.ShowFrame();
  s.screen.ShowStatus(Step::kReading);
  s.screen.ShowLine(3, "abc");
  s.screen.ShowDeleted(1);
  s.screen.ShowSummary(1, 1);
  const std::string expected = "Brindlewheat v1.0\r\n" + kCredit + "\r\nAction: \r\nLine Length: \r\nFound: \r\n" +
                               std::string(20, ' ') + "\r\nReading\r\n" + std::string(80, ' ') + "\r\n 3 abc 1  1 " +
                               " lines read and  1  lines deleted.\r\n";
  EXPECT_EQ(s.Sent(), expected);
}

// A line and the status field behind it, as the pass shows each, at the
// edges of the fit rule: the row of blanks leaves the output at column 81,
// so the length starts a line; the line starts one when it does not fit
// behind the length, and the status field's blanks when they do not fit
// behind the line.
TEST(StatusScreen, RedirectedLineAndStatusAtTheFitRulesEdges) {
  const std::string blanks80(80, ' ');
  const std::string status = std::string(20, ' ') + "\r\nChecking\r\n";
  const std::string tabbed = "ABC\t" + std::string(50, 'x');
  struct Case {
    std::string line;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {Letters(56), blanks80 + "\r\n 56 " + Letters(56) + status},
      {Letters(57), blanks80 + "\r\n 57 " + Letters(57) + "\r\n" + status},
      {Letters(76), blanks80 + "\r\n 76 " + Letters(76) + "\r\n" + status},
      {Letters(77), blanks80 + "\r\n 77 \r\n" + Letters(77) + "\r\n" + status},
      // The tab stops at column 9 of the output, counted from the row's start
      // rather than the line's: 50 bytes later the blanks still fit.
      {tabbed, blanks80 + "\r\n 54 " + tabbed + status},
      {Letters(1024), blanks80 + "\r\n 1024 \r\n" + Letters(1024) + "\r\n" + status},
      {"", blanks80 + "\r\n 0 " + status},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line.size()) + " bytes");
    const auto show = [&c](StatusView& screen) {
      screen.ShowLine(static_cast<float>(c.line.size()), c.line);
      screen.ShowStatus(Step::kChecking);
    };
    for (const std::size_t capacity : {std::size_t{65536}, std::size_t{200}, std::size_t{64}}) {
      SCOPED_TRACE("buffer " + std::to_string(capacity));
      Redirected r(capacity);
      show(r.screen);
      EXPECT_EQ(r.Sent(), c.bytes);
    }
    {
      SCOPED_TRACE("a sink that lends no room");
      MemoryByteSink sink;
      StreamConsole console(sink);
      StatusScreen<StreamConsole> screen(console);
      show(screen);
      EXPECT_EQ(sink.Bytes(), c.bytes);
    }
  }
}

}  // namespace
}  // namespace bw
