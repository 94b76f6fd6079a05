// The program's console and status screen against the reference console of
// tests/support, on every route, at the edges where a fast path could part
// from the rules: texts that just fit or just do not, a buffer of standard
// output that fills up in the middle of a field, tabs, lengths past the
// numbers kept ready, and cells held back on a paced display.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/console_pair.h"
#include "support/console_under_test.h"
#include "support/reference_console.h"

namespace bw {
namespace {

using testing::ConsolePair;
using testing::ConsoleStart;
using testing::Route;
using testing::RouteName;

constexpr Route kRoutes[] = {Route::kDisplay, Route::kPacedDisplay, Route::kRedirected};

std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + i % 26));
  return text;
}

// Rows that show where each came from, to follow scrolls and clears.
std::vector<std::string> NumberedRows() {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    std::string text = "row " + std::to_string(row) + " ";
    text.resize(80, static_cast<char>('A' + row - 1));
    rows.push_back(text);
  }
  return rows;
}

// What the pass does with a line after showing it.
enum class Then { kWrite, kCheckAndWrite, kDelete };

struct PassLine {
  std::string text;
  Then then = Then::kWrite;
};

PassLine Plain(std::size_t length) { return {Letters(length)}; }
// An indented line: checked, then written or left out.
PassLine Indented(std::size_t length, Then then) {
  std::string text(10, ' ');
  text += Letters(length > 10 ? length - 10 : 0);
  text.resize(length);
  return {text, then};
}

// The status screen's calls for each line as the pass makes them, then the
// finish: an empty line with the last length, and the summary.
class Pass {
 public:
  explicit Pass(ConsolePair& pair) : pair_(pair) {}

  void Line(const PassLine& line) {
    pair_.ShowStatus(Step::kReading);
    read_ += 1.0f;
    length_ = static_cast<float>(line.text.size());
    pair_.ShowLine(length_, line.text);
    if (line.then != Then::kWrite) pair_.ShowStatus(Step::kChecking);
    if (line.then == Then::kDelete) {
      pair_.ShowStatus(Step::kType1);
      deleted_ += 1.0f;
      pair_.ShowDeleted(deleted_);
    } else {
      pair_.ShowStatus(Step::kWriting);
    }
  }
  void End() {
    pair_.ShowLine(length_, "");
    pair_.ShowSummary(read_, deleted_);
  }

 private:
  ConsolePair& pair_;
  float read_ = 0.0f;
  float deleted_ = 0.0f;
  float length_ = 0.0f;
};

// The reference itself against the examples the rules give, so that a
// comparison with it compares with the rules.
TEST(ReferenceConsole, FollowsTheRulesExamples) {
  struct Number {
    float value;
    const char* text;
  };
  for (const Number& n :
       {Number{0.0f, " 0"}, Number{-0.0f, " 0"}, Number{5.0f, " 5"}, Number{1234.0f, " 1234"}, Number{-5.0f, "-5"},
        Number{9999999.0f, " 9999999"}, Number{10000000.0f, " 1E+07"}, Number{12345678.0f, " 1.234568E+07"},
        Number{16777216.0f, " 1.677722E+07"}, Number{0.5f, " .5"}, Number{123.456f, " 123.456"},
        Number{0.0000001f, " .0000001"}, Number{0.00000015f, " 1.5E-07"}, Number{0.01234567f, " 1.234567E-02"},
        Number{1.9999999f, " 2"}, Number{1024.0f, " 1024"}, Number{2500.0f, " 2500"}}) {
    EXPECT_EQ(reference::NumberText(n.value), n.text) << n.value;
  }

  using reference::Place;
  {
    SCOPED_TRACE("80 characters on row 24, then one more");
    reference::Console console(reference::Route::kDisplay, NumberedRows());
    EXPECT_EQ(console.MoveCursor(24, 1), reference::Failure{});
    console.PrintText(Letters(80), false);
    EXPECT_EQ(console.Cursor(), (Place{24, 81}));
    EXPECT_EQ(console.Rows()[0], NumberedRows()[0]) << "nothing scrolled yet";
    console.PrintText("Z", false);
    EXPECT_EQ(console.Rows()[0], NumberedRows()[1]);
    EXPECT_EQ(console.Rows()[22], Letters(80));
    EXPECT_EQ(console.Rows()[23], "Z" + std::string(79, ' '));
    EXPECT_EQ(console.Rows()[24], NumberedRows()[24]) << "row 25 never scrolls";
    EXPECT_EQ(console.Cursor(), (Place{24, 2}));
  }
  {
    SCOPED_TRACE("tabs, the fit rule, the line end after a full row");
    reference::Console console(reference::Route::kDisplay);
    console.PrintText("\t", false);
    EXPECT_EQ(console.Cursor(), (Place{1, 9}));
    console.MoveCursor(2, 80);
    console.PrintText("\t", false);
    EXPECT_EQ(console.Cursor(), (Place{2, 81}));
    console.MoveCursor(3, 78);
    console.PrintText("ABCDE", false);
    EXPECT_EQ(console.Rows()[3].substr(0, 5), "ABCDE");
    console.MoveCursor(5, 1);
    console.PrintText(Letters(80), true);
    EXPECT_EQ(console.Cursor(), (Place{6, 1}));
    EXPECT_EQ(console.MoveCursor(25, 1), reference::Failure{});
    for (const Place refused : {Place{26, 1}, Place{0, 1}, Place{1, 0}, Place{1, 81}}) {
      EXPECT_EQ(console.MoveCursor(refused.row, refused.column), (reference::Failure{5, 1}));
      EXPECT_EQ(console.Cursor(), (Place{25, 1})) << "a refused place keeps the cursor";
    }
  }
  {
    SCOPED_TRACE("standard output");
    reference::Console console(reference::Route::kStandardOutput, {}, {}, 8);
    console.PrintText("ab", true);
    console.MoveCursor(10, 10);
    console.PrintText("x\ny\tz", false);
    EXPECT_EQ(console.OutputColumn(), 10);
    console.Flush();
    EXPECT_EQ(console.Bytes(), "ab\r\nx\r\ny\tz");
    EXPECT_EQ(console.HostWrites(), (std::vector<std::size_t>{7, 3}))
        << "the buffer of 8 goes out before the run that does not fit";
    EXPECT_EQ(console.Cursor(), (Place{10, 10}));
    EXPECT_EQ(console.Rows(), std::vector<std::string>(25, std::string(80, ' ')));
  }
}

// Sequences of lines through the status screen as the pass shows them, with
// the lengths where a field just fits on what is left of its row or just
// does not: a status field behind a line field that ends in column 60 or 61
// (a 56-byte line behind " 56 "), a line that fills a row behind its length
// (76 bytes), lengths around the numbers kept ready (1,023 to 1,025),
// shorter lengths after longer ones, long lines that wrap and scroll, and
// tabs that reach a tab stop from each side.
TEST(ReferenceComparison, PassLinesAroundTheFitBoundaries) {
  struct Case {
    const char* name;
    std::vector<PassLine> lines;
  };
  const std::vector<Case> cases = {
      {"a 56-byte line", {Plain(56), Plain(56), Plain(3)}},
      {"55 to 57 bytes", {Plain(55), Plain(56), Plain(57), Plain(56)}},
      {"a 76-byte line", {Plain(76), Plain(76)}},
      {"75 to 77 bytes", {Plain(75), Plain(76), Plain(77), Plain(76), Plain(75)}},
      {"rows that just fill or just spill", {Plain(79), Plain(80), Plain(81), Plain(0), Plain(80)}},
      {"1,023 to 1,025 bytes", {Plain(1023), Plain(1024), Plain(1025), Plain(1024), Plain(1023)}},
      {"a 1,024-byte line", {Plain(1024), Plain(5)}},
      {"1,500 then 2,500 bytes", {Plain(1500), Plain(2500), Plain(1500), Plain(76)}},
      {"2,500 then 1,500 bytes", {Plain(2500), Plain(1500), Plain(56)}},
      {"a shorter length after a longer", {Plain(100), Plain(5), Plain(200), Plain(90)}},
      {"1,360 and 1,361 bytes", {Plain(1360), Plain(1361), Plain(10)}},
      {"checked and left out",
       {Indented(56, Then::kDelete), Indented(76, Then::kCheckAndWrite), Indented(9, Then::kWrite),
        Indented(1024, Then::kDelete), Indented(40, Then::kDelete)}},
      {"ABC and a tab, then 50 bytes", {{"ABC\t" + std::string(50, 'x')}, {"ABC\t" + std::string(50, 'x')}}},
      {"tabs from columns 7, 8 and 9",
       {{"ABCDEF\tx"}, {"ABCDEFG\t" + std::string(60, 'x')}, {"ABCDEFGH\tx"}, {"ABCDEFGHIJKLMNO\tx"}}},
      {"tabs that reach column 81 and beyond",
       {{std::string(9, '\t')}, {std::string(10, '\t') + "x"}, {Letters(79) + "\t"}, {Letters(72) + "\tx"}}},
      {"line ends and other control bytes",
       {{"ab\ncd\ref"}, {std::string(56, 'x') + "\x07"}, {"\x1c\x1d\x1e\x1f" + Letters(76)}, {"\v" + Letters(20)}}},
  };
  for (const Route route : kRoutes) {
    for (const int startColumn : {1, 60, 61}) {
      for (const bool frame : {true, false}) {
        for (const Case& c : cases) {
          SCOPED_TRACE(std::string(c.name) + " on the " + RouteName(route) + " route from column " +
                       std::to_string(startColumn) + (frame ? ", with the frame" : ", without the frame"));
          ConsolePair pair(route, {NumberedRows(), {12, 1}});
          // A first print brings the cursor, or the output column of
          // standard output, to the column the run starts from.
          if (startColumn > 1) pair.PrintText(std::string(static_cast<std::size_t>(startColumn - 1), '.'), false);
          if (frame) pair.ShowFrame();
          Pass pass(pair);
          for (std::size_t i = 0; i < c.lines.size(); ++i) {
            pass.Line(c.lines[i]);
            ASSERT_EQ(pair.Difference(), "") << "after line " << i + 1;
          }
          pass.End();
          pair.Finish();
          ASSERT_EQ(pair.Difference(), "") << "at the end";
        }
      }
    }
  }
}

// The buffer of standard output sends what it holds when the next bytes do
// not fit: wherever its edge falls within a line's fields, the bytes and the
// writes stay those of the separate prints.
TEST(ReferenceComparison, TheBufferEdgeFallsAnywhereInALine) {
  for (const std::size_t length : {0, 3, 56, 75, 76, 77, 80, 81, 1024}) {
    // Two lines of fields fill at least one buffer of each size, so that the
    // edge falls on every byte of a line once.
    for (std::size_t capacity = 24; capacity <= 420; ++capacity) {
      SCOPED_TRACE(std::to_string(length) + "-byte lines, a buffer of " + std::to_string(capacity));
      ConsolePair pair(Route::kRedirected, {{}, {1, 1}, capacity});
      Pass pass(pair);
      pass.Line(Plain(length));
      pass.Line(Indented(length, Then::kDelete));
      pass.Line(Plain(length));
      pass.End();
      pair.Finish();
      ASSERT_EQ(pair.Difference(), "");
    }
  }
}

// Long runs through the default buffer of 64 KB, as a list of thousands of
// lines sends it: the edge comes many times, at the same place in no two
// buffers.
TEST(ReferenceComparison, LongRunsCrossTheBufferEdge) {
  struct Case {
    const char* name;
    std::vector<std::size_t> lengths;  // one after the other, again and again
    int lines;
  };
  const Case cases[] = {
      {"3,000 lines of 76 bytes", {76}, 3000},
      {"6,000 lines of 76 bytes", {76}, 6000},
      {"3,000 lines of 56 bytes", {56}, 3000},
      {"lines of 75 to 77 bytes", {75, 76, 77}, 4000},
      {"lines of 1,023 to 1,025 bytes", {1023, 1024, 1025}, 300},
  };
  for (const Route route : kRoutes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on the " + RouteName(route) + " route");
      ConsolePair pair(route);
      pair.ShowFrame();
      Pass pass(pair);
      for (int i = 0; i < c.lines; ++i) {
        const std::size_t length = c.lengths[static_cast<std::size_t>(i) % c.lengths.size()];
        pass.Line(i % 7 == 3 ? Indented(length, Then::kDelete) : Plain(length));
      }
      if (route == Route::kRedirected) {
        ASSERT_GT(pair.Product().HostWrites().size(), 3u) << "the run filled the buffer more than three times";
      }
      pass.End();
      pair.Finish();
      ASSERT_EQ(pair.Difference(), "");
    }
  }
}

// On a display that is shown at frames, a length is written over the
// one shown before; one with more digits than that one, after a line with a
// control byte, still shows whole.
TEST(ReferenceComparison, ALongerLengthOverAShorterOneShowsWhole) {
  std::string withControl = Letters(100);
  withControl[37] = '\x01';
  for (const Route route : kRoutes) {
    for (const bool framesDue : {false, true}) {
      SCOPED_TRACE(std::string(RouteName(route)) + (framesDue ? ", frames due" : ", no frame due"));
      ConsoleStart start;
      start.framesDue = framesDue;
      ConsolePair pair(route, start);
      pair.ShowFrame();
      Pass pass(pair);
      for (const std::string& line : {withControl, std::string("ABCDE"), std::string("0123456789")}) {
        pass.Line({line});
      }
      pair.Finish();
      ASSERT_EQ(pair.Difference(), "");
      if (route != Route::kRedirected) {
        EXPECT_EQ(pair.Product().Rows()[5].substr(29, 17), "Line Length:  10 ");
        EXPECT_EQ(pair.Product().Rows()[7], "0123456789" + std::string(70, ' '));
      }
    }
  }
}

// The Console's own rules where the status screen never goes: a print that
// starts on the first cell of a count printed before, or near it, and two
// fields on one row.
TEST(ReferenceComparison, PrintsOverAndBesideACountJustPrinted) {
  for (const Route route : kRoutes) {
    for (const int column : {63, 64, 65, 66, 67, 68, 69, 70, 71}) {
      for (const std::string& text : {std::string("Z"), std::string("YZ"), std::string("WXYZ"), Letters(14)}) {
        for (const bool countAgain : {false, true}) {
          SCOPED_TRACE(std::string(RouteName(route)) + ": \"" + text + "\" at column " + std::to_string(column) +
                       (countAgain ? ", then the count again" : ""));
          ConsolePair pair(route, {NumberedRows(), {1, 1}});
          pair.MoveCursor(6, 67);
          pair.PrintNumber(5.0f);
          pair.MoveCursor(6, column);
          pair.PrintText(text, false);
          if (countAgain) {
            pair.MoveCursor(6, 67);
            pair.PrintNumber(12.0f);
            pair.MoveCursor(6, column);
            pair.PrintNumber(3.0f);
            pair.PrintText(text, true);
          }
          pair.Finish();
          ASSERT_EQ(pair.Difference(), "");
        }
      }
    }
  }
}

TEST(ReferenceComparison, TwoFieldsOnOneRow) {
  for (const Route route : kRoutes) {
    for (const bool framesDue : {false, true}) {
      SCOPED_TRACE(std::string(RouteName(route)) + (framesDue ? ", frames due" : ", no frame due"));
      ConsoleStart start{NumberedRows(), {1, 1}};
      start.framesDue = framesDue;
      ConsolePair pair(route, start);
      const std::string blanks(20, ' ');
      for (int round = 0; round < 6; ++round) {
        for (const int column : {10, 40}) {
          pair.MoveCursor(6, column);
          pair.PrintText(blanks, true);
          pair.MoveCursor(6, column);
          pair.PrintText(round % 2 == 0 ? "Reading" : "Type 1", true);
          pair.MoveCursor(6, column + 12);
          pair.PrintNumber(static_cast<float>(round * 400 + column));
        }
        pair.MoveCursor(6, 10);
        pair.PrintText(Letters(static_cast<std::size_t>(round * 9)), false);
      }
      pair.Finish();
      ASSERT_EQ(pair.Difference(), "");
    }
  }
}

// Plain Console calls from the states a run can leave: the cursor found on
// row 25, a full row (column 81) on a middle row and on the last row of the
// region, the cursor on row 25, an output column past 80, after a form feed
// and after a scroll.
TEST(ReferenceComparison, PlainCallsFromEveryStartState) {
  struct State {
    const char* name;
    reference::Place found;
    void (*reach)(ConsolePair&);
  };
  const State states[] = {
      {"found on row 25", {25, 10}, [](ConsolePair&) {}},
      {"found on row 24", {24, 80}, [](ConsolePair&) {}},
      {"a full row",
       {1, 1},
       [](ConsolePair& p) {
         p.MoveCursor(10, 1);
         p.PrintText(Letters(80), false);
       }},
      {"a full bottom row",
       {1, 1},
       [](ConsolePair& p) {
         p.MoveCursor(24, 41);
         p.PrintText(Letters(40), false);
       }},
      {"on row 25", {1, 1}, [](ConsolePair& p) { p.MoveCursor(25, 70); }},
      {"output column past 80", {1, 1}, [](ConsolePair& p) { p.PrintText(Letters(130), false); }},
      {"after a form feed", {1, 1}, [](ConsolePair& p) { p.PrintText("ab\fcd", false); }},
      {"after a scroll",
       {1, 1},
       [](ConsolePair& p) {
         p.MoveCursor(24, 5);
         p.PrintText("end", true);
       }},
  };
  struct Script {
    const char* name;
    void (*run)(ConsolePair&);
  };
  const Script scripts[] = {
      {"a byte, an empty text, an empty line end",
       [](ConsolePair& p) {
         p.PrintText("x", false);
         p.PrintText("", false);
         p.PrintText("", true);
         p.PrintText("", true);
       }},
      {"tabs",
       [](ConsolePair& p) {
         p.PrintText("\t", false);
         p.PrintText("abcdefg\t\t", false);
         p.PrintText(Letters(75) + "\t\t", true);
       }},
      {"cursor steps",
       [](ConsolePair& p) {
         p.PrintText("\x1c\x1c\x1d\x1e\x1f\x1f", false);
         p.PrintText(std::string(30, '\x1d') + "x" + std::string(30, '\x1c') + "y", false);
         p.PrintText(std::string(26, '\x1f') + "z" + std::string(26, '\x1e'), false);
       }},
      {"line ends, bells and the vertical tab",
       [](ConsolePair& p) {
         p.PrintText("a\nb\rc\x07\x07 d\ve", true);
         p.PrintText(std::string(30, '\n'), false);
       }},
      {"numbers",
       [](ConsolePair& p) {
         for (const float value : {5.0f, 1234.0f, -5.0f, 1024.0f, 12345678.0f, 0.5f, 16777216.0f}) {
           p.PrintNumber(value);
         }
       }},
      {"texts that do not fit",
       [](ConsolePair& p) {
         p.PrintText(Letters(80), false);
         p.PrintText(Letters(200), true);
         p.PrintText(Letters(1), false);
       }},
      {"status fields",
       [](ConsolePair& p) {
         p.ShowStatus(Step::kReading);
         p.ShowLine(76.0f, Letters(76));
         p.ShowDeleted(1.0f);
         p.ShowStatus(Step::kWriting);
         p.ShowSummary(1.0f, 1.0f);
       }},
      {"a clear", [](ConsolePair& p) { p.ClearScreen(); }},
      {"a refused place, then a print",
       [](ConsolePair& p) {
         p.MoveCursor(26, 1);
         p.MoveCursor(1, 81);
         p.PrintText("after", false);
       }},
  };
  for (const Route route : kRoutes) {
    for (const State& state : states) {
      for (const Script& script : scripts) {
        SCOPED_TRACE(std::string(script.name) + ", " + state.name + ", on the " + RouteName(route) + " route");
        ConsolePair pair(route, {NumberedRows(), state.found});
        state.reach(pair);
        ASSERT_EQ(pair.Difference(), "") << "in reaching the state";
        script.run(pair);
        pair.Finish();
        ASSERT_EQ(pair.Difference(), "");
      }
    }
  }
}

}  // namespace
}  // namespace bw
