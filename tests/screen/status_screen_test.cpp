#include "screen/status_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/call_site.h"
#include "core/run_error.h"
#include "fakes/memory_display.h"
#include "output/buffered_sink.h"
#include "screen/console.h"
#include "support/screen_support.h"

namespace bw {
namespace {

using platform::CellPosition;
using platform::MemoryByteSink;
using platform::MemoryDisplay;
using testing::BlankScreen;
using testing::CursorOf;
using testing::Padded;
using testing::Put;

const std::string kCredit = "Cleans upload lists for bulletin boards";

struct Screen {
  explicit Screen(int columns = 80, int rows = 25, bool toDisplay = true)
      : display(columns, rows), console(display, sink, toDisplay) {}
  MemoryDisplay display;
  MemoryByteSink sink;
  Console console;
  StatusScreen screen{console};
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
  Screen s;
  for (int row = 1; row <= 25; ++row) s.display.SetRow(row, std::string(80, '#'));
  s.screen.ShowFrame();
  EXPECT_EQ(s.display.Screen(), Frame());
  EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{7, 1}));
}

// Each operation against the Console steps it stands for, run on a second
// Console over the same starting screen: the screens and the cursor must
// agree, and the operation may make no more cell writes than the steps.
TEST(StatusScreen, ConsoleStepsOfEachOperation) {
  const std::string line120 = Letters(120);
  struct Case {
    const char* name;
    std::function<void(StatusScreen&)> operation;
    std::function<void(Console&)> steps;
  };
  const std::vector<Case> cases = {
      {"ShowFrame", [](StatusScreen& v) { v.ShowFrame(); },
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
      {"ShowStatus", [](StatusScreen& v) { v.ShowStatus(Step::kChecking); },
       [](Console& c) {
         c.MoveCursor(6, 10);
         c.PrintText(std::string(20, ' '), true);
         c.MoveCursor(6, 10);
         c.PrintText("Checking", true);
       }},
      {"ShowLine", [&](StatusScreen& v) { v.ShowLine(120, line120); },
       [&](Console& c) {
         c.MoveCursor(8, 1);
         c.PrintText(std::string(80, ' '), false);
         c.MoveCursor(6, 43);
         c.PrintNumber(120);
         c.MoveCursor(8, 1);
         c.PrintText(line120, false);
       }},
      {"ShowDeleted", [](StatusScreen& v) { v.ShowDeleted(17); },
       [](Console& c) {
         c.MoveCursor(6, 67);
         c.PrintNumber(17);
       }},
      {"ShowSummary", [](StatusScreen& v) { v.ShowSummary(1234, 5); },
       [](Console& c) {
         c.MoveCursor(15, 1);
         c.PrintNumber(1234);
         c.PrintText(" lines read and ", false);
         c.PrintNumber(5);
         c.PrintText(" lines deleted.", true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen viewed;
    MemoryDisplay display;
    MemoryByteSink sink;
    Console console(display, sink, true);
    for (int row = 1; row <= 25; ++row) {
      const std::string junk = Letters(80, static_cast<char>('a' + row % 3));
      viewed.display.SetRow(row, junk);
      display.SetRow(row, junk);
    }
    c.operation(viewed.screen);
    c.steps(console);
    EXPECT_EQ(viewed.display.Screen(), display.Screen());
    // Fewer cell writes are allowed (a fused field), never more.
    EXPECT_LE(viewed.display.WriteCalls(), display.WriteCalls());
    EXPECT_EQ(CursorOf(viewed.console, viewed.display), CursorOf(console, display));
  }
}

// On the redirected route the fields may go into the buffer in one copy; the
// bytes, the output column (seen in what the next print does) and every host
// write must be those of the separate prints, from any output column and
// whether or not the buffer has room for all of it.
TEST(StatusScreen, RedirectedFieldsWriteWhatTheSeparatePrintsWrite) {
  const std::string line90 = Letters(90);
  struct Operation {
    const char* name;
    std::function<void(StatusScreen&)> operation;
    std::function<void(Console&)> steps;
  };
  const std::vector<Operation> operations = {
      {"ShowStatus", [](StatusScreen& v) { v.ShowStatus(Step::kWriting); },
       [](Console& c) {
         c.MoveCursor(6, 10);
         c.PrintText(std::string(20, ' '), true);
         c.MoveCursor(6, 10);
         c.PrintText("Writing", true);
       }},
      {"ShowLine", [&](StatusScreen& v) { v.ShowLine(90, line90); },
       [&](Console& c) {
         c.MoveCursor(8, 1);
         c.PrintText(std::string(80, ' '), false);
         c.MoveCursor(6, 43);
         c.PrintText(" 90 ", false);
         c.MoveCursor(8, 1);
         c.PrintText(line90, false);
       }},
      {"ShowLine with a tab", [](StatusScreen& v) { v.ShowLine(5, "a\tb\rc"); },
       [](Console& c) {
         c.MoveCursor(8, 1);
         c.PrintText(std::string(80, ' '), false);
         c.MoveCursor(6, 43);
         c.PrintText(" 5 ", false);
         c.MoveCursor(8, 1);
         c.PrintText("a\tb\rc", false);
       }},
  };
  for (const Operation& o : operations) {
    for (const std::size_t lead : {0, 1, 30, 65, 79, 80, 120}) {
      for (const std::size_t capacity : {std::size_t{64}, std::size_t{150}, std::size_t{65536}}) {
        SCOPED_TRACE(std::string(o.name) + ", output column " + std::to_string(lead + 1) + ", buffer " +
                     std::to_string(capacity));
        std::vector<std::string> fusedWrites;
        std::vector<std::string> stepWrites;
        {
          MemoryDisplay fusedDisplay;
          MemoryDisplay stepDisplay;
          platform::BufferedSink fusedSink([&](const char* b, std::size_t n) { fusedWrites.emplace_back(b, n); },
                                           capacity);
          platform::BufferedSink stepSink([&](const char* b, std::size_t n) { stepWrites.emplace_back(b, n); },
                                          capacity);
          Console fused(fusedDisplay, fusedSink, false);
          Console steps(stepDisplay, stepSink, false);
          StatusScreen screen(fused);
          const std::string before(lead, 'x');
          fused.PrintText(before, false);
          steps.PrintText(before, false);
          o.operation(screen);
          o.steps(steps);
          // What a following print does shows the output column.
          fused.PrintText("0123456789", false);
          steps.PrintText("0123456789", false);
          EXPECT_EQ(fused.Cursor(), steps.Cursor());
        }
        EXPECT_EQ(fusedWrites, stepWrites);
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
    Screen s;
    s.screen.ShowFrame();
    s.screen.ShowSummary(c.read, c.deleted);
    auto expected = Frame();
    Put(expected, 15, 1, c.row15);
    EXPECT_EQ(s.display.Screen(), expected);
    EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{16, 1}));
  }
}

TEST(StatusScreen, FieldsOfRowSix) {
  Screen s;
  s.screen.ShowFrame();
  EXPECT_EQ(s.display.Row(6),
            Padded(" Action: " + std::string(20, ' ') + "Line Length: " + std::string(17, ' ') + "Found: "));

  s.screen.ShowStatus(Step::kChecking);
  s.screen.ShowStatus(Step::kType1);
  EXPECT_EQ(s.display.Row(6).substr(9, 20), Padded("Type 1", 20));
  EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{7, 1}));

  // The length field is not blanked first.
  s.screen.ShowLine(100, Letters(100));
  s.screen.ShowLine(5, "abcde");
  EXPECT_EQ(s.display.Row(6).substr(42, 5), " 5 0 ");

  EXPECT_EQ(s.display.Row(6).substr(66), Padded("", 14));
  s.screen.ShowDeleted(1);
  EXPECT_EQ(s.display.Row(6).substr(66), Padded(" 1 ", 14));
  s.screen.ShowDeleted(12);
  EXPECT_EQ(s.display.Row(6).substr(59), Padded("Found:  12 ", 21));
}

TEST(StatusScreen, LineField) {
  struct Case {
    const char* name;
    std::vector<std::size_t> lengths;  // shown one after the other, each its own letters
    int scrolls;
    CellPosition cursor;
  };
  const std::vector<Case> cases = {
      {"80 bytes", {80}, 0, {8, 81}},
      {"81 bytes", {81}, 0, {9, 2}},
      {"200 then 90 bytes", {200, 90}, 0, {9, 11}},
      {"1360 bytes", {1360}, 0, {24, 81}},
      {"1361 bytes", {1361}, 1, {24, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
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
    EXPECT_EQ(s.display.Screen(), expected);
    EXPECT_EQ(s.display.Scrolls(), c.scrolls);
    EXPECT_EQ(CursorOf(s.console, s.display), c.cursor);
  }
}

TEST(StatusScreen, LongLineScrollsTheFrame) {
  Screen s;
  s.screen.ShowFrame();
  s.screen.ShowLine(1361, std::string(1361, 'x'));
  EXPECT_EQ(s.display.Row(2).substr(29, 17), "Brindlewheat v1.0");
  EXPECT_EQ(s.display.Row(5).substr(0, 9), " Action: ");
  EXPECT_EQ(s.display.Row(6), Padded(""));
  // Later fields write where they always do, over what the scroll brought.
  s.screen.ShowStatus(Step::kReading);
  EXPECT_EQ(s.display.Row(6), Padded(std::string(9, ' ') + "Reading"));
  EXPECT_EQ(s.display.Row(25), Padded(""));
}

TEST(StatusScreen, LineHoldingAFormFeed) {
  Screen s;
  s.screen.ShowFrame();
  s.screen.ShowLine(5, "ab\fcd");
  auto expected = BlankScreen();
  Put(expected, 1, 1, "cd");
  EXPECT_EQ(s.display.Screen(), expected);

  s.screen.ShowStatus(Step::kReading);
  s.screen.ShowLine(3, "xyz");
  s.screen.ShowDeleted(1);
  s.screen.ShowLine(3, "");
  s.screen.ShowSummary(2, 1);
  Put(expected, 6, 10, "Reading");
  Put(expected, 6, 43, " 3 ");
  Put(expected, 6, 67, " 1 ");
  Put(expected, 15, 1, " 2  lines read and  1  lines deleted.");
  EXPECT_EQ(s.display.Screen(), expected);
}

TEST(StatusScreen, EndOfRunLeavesTheLastLengthAndABlankLineField) {
  Screen s;
  s.screen.ShowFrame();
  s.screen.ShowLine(42, Letters(42));
  s.screen.ShowLine(42, "");
  EXPECT_EQ(s.display.Row(6).substr(42, 4), " 42 ");
  EXPECT_EQ(s.display.Row(8), Padded(""));
  EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{8, 1}));
}

TEST(StatusScreen, FieldsAreWrittenAsBlocks) {
  Screen s;
  s.screen.ShowFrame();
  EXPECT_EQ(s.display.WriteCalls(), 5);
  // A field may take fewer writes than its prints (its blanks and its text
  // in one), never more than one a print.
  int before = s.display.WriteCalls();
  s.screen.ShowStatus(Step::kReading);
  EXPECT_LE(s.display.WriteCalls() - before, 2);
  EXPECT_GE(s.display.WriteCalls() - before, 1);
  before = s.display.WriteCalls();
  s.screen.ShowLine(80, Letters(80));
  EXPECT_LE(s.display.WriteCalls() - before, 3);
  EXPECT_GE(s.display.WriteCalls() - before, 2);
  before = s.display.WriteCalls();
  s.screen.ShowDeleted(3);
  EXPECT_EQ(s.display.WriteCalls() - before, 1);
}

// A RunError raised inside an operation carries the offset of the Console
// call under way.
TEST(StatusScreen, RunErrorCarriesTheCallSite) {
  struct Case {
    const char* name;
    int columns, rows;
    std::function<void(StatusScreen&)> operation;
    CallSite site;
  };
  const std::vector<Case> cases = {
      {"ShowFrame on 40 columns", 40, 25, [](StatusScreen& v) { v.ShowFrame(); }, CallSite::kFrameFoundMove},
      {"ShowFrame on 2 rows", 80, 2, [](StatusScreen& v) { v.ShowFrame(); }, CallSite::kFrameTitleMove},
      {"ShowStatus on 5 rows", 80, 5, [](StatusScreen& v) { v.ShowStatus(Step::kReading); },
       CallSite::kStatusBlankMove},
      {"ShowLine on 7 rows", 80, 7, [](StatusScreen& v) { v.ShowLine(1, "a"); }, CallSite::kLineBlankMove},
      {"ShowLine on 42 columns", 42, 25, [](StatusScreen& v) { v.ShowLine(1, "a"); }, CallSite::kLineLengthMove},
      {"ShowDeleted on 66 columns", 66, 25, [](StatusScreen& v) { v.ShowDeleted(1); }, CallSite::kDeletedMove},
      {"ShowSummary on 14 rows", 80, 14, [](StatusScreen& v) { v.ShowSummary(1, 0); }, CallSite::kSummaryMove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoteCall(CallSite::kNone);
    Screen s(c.columns, c.rows);
    std::optional<RunError> raised;
    try {
      c.operation(s.screen);
    } catch (const RunError& error) {
      raised = error;
    }
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, ErrorCode::kIllegalFunctionCall);
    EXPECT_EQ(raised->location.offset, static_cast<std::uint16_t>(c.site));
    EXPECT_EQ(CurrentLocation().offset, static_cast<std::uint16_t>(c.site));
  }
}

TEST(StatusScreen, FrameOnFortyColumns) {
  Screen s(40, 25);
  EXPECT_THROW(s.screen.ShowFrame(), RunError);
  // Texts that do not fit on the rest of their row start on the next.
  auto expected = BlankScreen(40, 25);
  Put(expected, 4, 1, "Brindlewheat v1.0");
  Put(expected, 5, 1, kCredit);
  Put(expected, 6, 2, "Action: ");
  Put(expected, 7, 1, "Line Length: ");
  EXPECT_EQ(s.display.Screen(), expected);
}

TEST(StatusScreen, RedirectedBytes) {
  Screen s(80, 25, false);
  s.screen.ShowFrame();
  s.screen.ShowStatus(Step::kReading);
  s.screen.ShowLine(3, "abc");
  s.screen.ShowDeleted(1);
  s.screen.ShowSummary(1, 1);
  const std::string expected = "Brindlewheat v1.0\r\n" + kCredit + "\r\nAction: \r\nLine Length: \r\nFound: \r\n" +
                               std::string(20, ' ') + "\r\nReading\r\n" + std::string(80, ' ') + "\r\n 3 abc 1  1 " +
                               " lines read and  1  lines deleted.\r\n";
  EXPECT_EQ(s.sink.Bytes(), expected);
  EXPECT_EQ(s.display.Screen(), BlankScreen());
}

}  // namespace
}  // namespace bw
