#include "screen/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_display.h"
#include "support/run_error_code.h"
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
using testing::RunErrorCode;

// A Console on the display route over an in-memory display.
struct OnDisplay {
  explicit OnDisplay(int columns = 80, int rows = 25, CellPosition start = {}) : display(columns, rows, start) {}
  MemoryDisplay display;
  MemoryByteSink sink;
  Console console{display, sink, true};
};

// Rows of '.' so that written blanks show.
void FillWithDots(MemoryDisplay& display) {
  for (int row = 1; row <= display.Rows(); ++row) display.SetRow(row, std::string(80, '.'));
}

// Every row named by its number ("row01..."), to follow scrolling.
std::vector<std::string> NumberRows(MemoryDisplay& display) {
  std::vector<std::string> rows;
  for (int row = 1; row <= display.Rows(); ++row) {
    rows.push_back(Padded("row" + std::to_string(row)));
    display.SetRow(row, rows.back());
  }
  return rows;
}

std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

TEST(Console, FitRuleAndWrapping) {
  struct Placement {
    int row, column;
    std::string text;
  };
  struct Case {
    const char* name;
    int row, column;
    std::string text;
    bool endLine;
    std::vector<Placement> cells;
    CellPosition cursor;
  };
  const std::string l100 = Letters(100);
  const std::vector<Case> cases = {
      {"5 bytes at column 78 start a row", 10, 78, "ABCDE", false, {{11, 1, "ABCDE"}}, {11, 6}},
      {"5 bytes at column 76 fit", 10, 76, "ABCDE", false, {{10, 76, "ABCDE"}}, {10, 81}},
      {"100 bytes at column 1 wrap",
       10,
       1,
       l100,
       false,
       {{10, 1, l100.substr(0, 80)}, {11, 1, l100.substr(80)}},
       {11, 21}},
      {"100 bytes at column 2 start a row, then wrap",
       10,
       2,
       l100,
       false,
       {{11, 1, l100.substr(0, 80)}, {12, 1, l100.substr(80)}},
       {12, 21}},
      {"80 bytes with end of line go down one row", 10, 1, Letters(80), true, {{10, 1, Letters(80)}}, {11, 1}},
      {"79 bytes at column 2 just fit", 10, 2, Letters(79), true, {{10, 2, Letters(79)}}, {11, 1}},
      {"80 bytes at column 2 do not", 10, 2, Letters(80), false, {{11, 1, Letters(80)}}, {11, 81}},
      {"empty text with end of line", 10, 5, "", true, {}, {11, 1}},
      {"empty text without end of line", 10, 5, "", false, {}, {10, 5}},
      {"end of line after a fitting text", 10, 5, "ab", true, {{10, 5, "ab"}}, {11, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnDisplay s;
    s.console.MoveCursor(c.row, c.column);
    s.console.PrintText(c.text, c.endLine);
    auto expected = BlankScreen();
    for (const Placement& p : c.cells) Put(expected, p.row, p.column, p.text);
    EXPECT_EQ(s.display.Screen(), expected);
    EXPECT_EQ(s.display.Scrolls(), 0);
    EXPECT_EQ(CursorOf(s.console, s.display), c.cursor);
  }
}

TEST(Console, FullRowWrapsOnlyWhenTheNextByteComes) {
  {
    SCOPED_TRACE("80 bytes on row 24, then one more");
    OnDisplay s;
    auto rows = NumberRows(s.display);
    s.console.MoveCursor(24, 1);
    s.console.PrintText(Letters(80), false);
    EXPECT_EQ(s.display.Scrolls(), 0);
    EXPECT_EQ(s.display.Row(24), Letters(80));
    s.console.PrintText("Z", false);
    // Rows 1 to 24 moved up; row 25 stayed.
    std::vector<std::string> expected(rows.begin() + 1, rows.begin() + 23);
    expected.push_back(Letters(80));
    expected.push_back(Padded("Z"));
    expected.push_back(rows[24]);
    EXPECT_EQ(s.display.Screen(), expected);
    EXPECT_EQ(s.display.Scrolls(), 1);
    EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{24, 2}));
  }
  {
    SCOPED_TRACE("80 bytes on row 24, then MoveCursor");
    OnDisplay s;
    s.console.MoveCursor(24, 1);
    s.console.PrintText(Letters(80), false);
    s.console.MoveCursor(10, 5);
    s.console.PrintText("Z", false);
    EXPECT_EQ(s.display.Scrolls(), 0);
    EXPECT_EQ(s.display.Row(24), Letters(80));
    EXPECT_EQ(s.display.Row(10), Padded("    Z"));
  }
  {
    SCOPED_TRACE("text running past row 24 scrolls once per new row");
    OnDisplay s;
    s.console.MoveCursor(24, 1);
    s.console.PrintText(Letters(200), false);
    EXPECT_EQ(s.display.Scrolls(), 2);
    EXPECT_EQ(s.display.Row(22), Letters(80));
    EXPECT_EQ(s.display.Row(23), Letters(200).substr(80, 80));
    EXPECT_EQ(s.display.Row(24), Padded(Letters(200).substr(160)));
    EXPECT_EQ(s.display.Row(25), Padded(""));
  }
}

TEST(Console, NewLineAtTheBottom) {
  struct Case {
    const char* name;
    int row;
    int scrolls;
    CellPosition cursor;
  };
  for (const Case& c : {Case{"row 23 goes to row 24", 23, 0, {24, 1}}, Case{"row 24 scrolls", 24, 1, {24, 1}},
                        Case{"row 25 scrolls the region and goes to row 24", 25, 1, {24, 1}}}) {
    SCOPED_TRACE(c.name);
    OnDisplay s;
    auto rows = NumberRows(s.display);
    s.console.MoveCursor(c.row, 5);
    s.console.PrintText("", true);
    EXPECT_EQ(s.display.Scrolls(), c.scrolls);
    EXPECT_EQ(s.display.Row(25), rows[24]);
    EXPECT_EQ(s.display.Row(24), c.scrolls == 0 ? rows[23] : Padded(""));
    EXPECT_EQ(s.display.Row(1), rows[c.scrolls]);
    EXPECT_EQ(CursorOf(s.console, s.display), c.cursor);
  }
  {
    SCOPED_TRACE("a full row 25 wraps into the region");
    OnDisplay s;
    s.console.MoveCursor(25, 1);
    s.console.PrintText(Letters(81), false);
    EXPECT_EQ(s.display.Row(25), Letters(80));
    EXPECT_EQ(s.display.Row(24), Padded(Letters(81).substr(80)));
    EXPECT_EQ(s.display.Scrolls(), 1);
  }
}

TEST(Console, Tabs) {
  struct Case {
    const char* name;
    std::string before;  // printed from (10, 1) in the same text as the tab
    int column;          // where the tab starts (after `before` when that is set)
    std::string row10, row11;
  };
  const std::string dots(80, '.');
  const std::vector<Case> cases = {
      {"column 1 to 9", "", 1, "        @" + dots.substr(9), dots},
      {"column 5 to 9", "", 5, "....    @" + dots.substr(9), dots},
      {"column 9 to 17", "", 9, "........        @" + dots.substr(17), dots},
      {"column 80 to 81", "", 80, dots.substr(0, 79) + " ", "@" + dots.substr(1)},
      {"column 81 wraps, then 8 blanks", Letters(80), 0, Letters(80), "        @" + dots.substr(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnDisplay s;
    FillWithDots(s.display);
    s.console.MoveCursor(10, c.before.empty() ? c.column : 1);
    s.console.PrintText(c.before + "\t", false);
    s.console.PrintText("@", false);
    EXPECT_EQ(s.display.Row(10), c.row10);
    EXPECT_EQ(s.display.Row(11), c.row11);
  }
}

TEST(Console, ControlBytesThatMoveOrClear) {
  {
    SCOPED_TRACE("form feed clears everything, rest at row 1");
    OnDisplay s;
    FillWithDots(s.display);
    s.console.MoveCursor(10, 5);
    s.console.PrintText("ab\fcd", false);
    auto expected = BlankScreen();
    Put(expected, 1, 1, "cd");
    EXPECT_EQ(s.display.Screen(), expected);
    EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{1, 3}));
  }
  {
    SCOPED_TRACE("vertical tab goes to row 1 without erasing");
    OnDisplay s;
    FillWithDots(s.display);
    s.console.MoveCursor(10, 5);
    s.console.PrintText("ab\vcd", false);
    std::vector<std::string> expected(25, std::string(80, '.'));
    Put(expected, 10, 5, "ab");
    Put(expected, 1, 1, "cd");
    EXPECT_EQ(s.display.Screen(), expected);
  }
  {
    SCOPED_TRACE("line feed and carriage return each go to the next row");
    OnDisplay s;
    s.console.MoveCursor(10, 5);
    s.console.PrintText("ab\ncd\ref", false);
    auto expected = BlankScreen();
    Put(expected, 10, 5, "ab");
    Put(expected, 11, 1, "cd");
    Put(expected, 12, 1, "ef");
    EXPECT_EQ(s.display.Screen(), expected);
  }
  {
    SCOPED_TRACE("bell sounds and writes nothing");
    OnDisplay s;
    s.console.MoveCursor(10, 5);
    s.console.PrintText("a\ab", false);
    EXPECT_EQ(s.display.Bells(), 1);
    EXPECT_EQ(s.display.Row(10), Padded("    ab"));
  }
}

TEST(Console, CursorKeys) {
  struct Case {
    const char* name;
    int row;
    bool fullRow;  // start at column 81 of `row`, else at `column`
    int column;
    char key;
    CellPosition cursor;
  };
  const std::vector<Case> cases = {
      {"right", 10, false, 5, '\x1c', {10, 6}},
      {"right from 79", 10, false, 79, '\x1c', {10, 80}},
      {"right from 80 to the next row", 10, false, 80, '\x1c', {11, 1}},
      {"right from 81 to the next row", 10, true, 0, '\x1c', {11, 1}},
      {"right from 80 on row 23", 23, false, 80, '\x1c', {24, 1}},
      {"right from 80 on row 24 stays", 24, false, 80, '\x1c', {24, 80}},
      {"right from 81 on row 24 stays", 24, true, 0, '\x1c', {24, 81}},
      {"right from 80 on row 25 stays", 25, false, 80, '\x1c', {25, 80}},
      {"left", 10, false, 5, '\x1d', {10, 4}},
      {"left from 81", 10, true, 0, '\x1d', {10, 80}},
      {"left from 1 to the row above", 10, false, 1, '\x1d', {9, 80}},
      {"left from 1 on row 24", 24, false, 1, '\x1d', {23, 80}},
      {"left from 1 on row 1 stays", 1, false, 1, '\x1d', {1, 1}},
      {"left from 1 on row 25 stays", 25, false, 1, '\x1d', {25, 1}},
      {"up", 10, false, 5, '\x1e', {9, 5}},
      {"up from row 24", 24, false, 5, '\x1e', {23, 5}},
      {"up on row 1", 1, false, 5, '\x1e', {1, 5}},
      {"up on row 25", 25, false, 5, '\x1e', {25, 5}},
      {"up keeps column 81", 10, true, 0, '\x1e', {9, 81}},
      {"down", 10, false, 5, '\x1f', {11, 5}},
      {"down from row 23", 23, false, 5, '\x1f', {24, 5}},
      {"down on row 24 does not scroll", 24, false, 5, '\x1f', {24, 5}},
      {"down on row 25", 25, false, 5, '\x1f', {25, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnDisplay s;
    if (c.fullRow) {
      s.console.MoveCursor(c.row, 1);
      s.console.PrintText(Letters(80) + c.key, false);
    } else {
      s.console.MoveCursor(c.row, c.column);
      s.console.PrintText(std::string(1, c.key), false);
    }
    EXPECT_EQ(s.display.Scrolls(), 0);
    EXPECT_EQ(CursorOf(s.console, s.display), c.cursor);
  }
}

TEST(Console, BytesShownAsCharacters) {
  const std::string shown("\x00\x01\x06\x08\x0e\x1a\x1b\x7f\x80\xb0\xff", 11);
  OnDisplay s;
  s.console.MoveCursor(10, 5);
  s.console.PrintText(shown, false);
  EXPECT_EQ(s.display.Row(10), Padded("    " + shown));
  EXPECT_EQ(s.display.Bells(), 0);
  EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{10, 16}));
}

TEST(Console, ClearScreenBlanksEveryRow) {
  OnDisplay s;
  FillWithDots(s.display);
  s.console.MoveCursor(20, 30);
  s.console.ClearScreen();
  EXPECT_EQ(s.display.Screen(), BlankScreen());
  EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{1, 1}));
}

TEST(Console, MoveCursorLimits) {
  struct Case {
    int row, column, code;
  };
  const std::vector<Case> cases = {{25, 1, 0},  {1, 80, 0},  {25, 80, 0}, {1, 1, 0},     {26, 1, 5},
                                   {0, 1, 5},   {1, 0, 5},   {1, 81, 5},  {-1, 5, 5},    {5, -1, 5},
                                   {256, 1, 5}, {1, 256, 5}, {0, 0, 5},   {-32768, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("MoveCursor(" + std::to_string(c.row) + ", " + std::to_string(c.column) + ")");
    OnDisplay s;
    s.console.MoveCursor(10, 5);
    EXPECT_EQ(RunErrorCode([&] { s.console.MoveCursor(c.row, c.column); }), c.code);
    const CellPosition expected = c.code == 0 ? CellPosition{c.row, c.column} : CellPosition{10, 5};
    EXPECT_EQ(CursorOf(s.console, s.display), expected);
  }
}

TEST(Console, OtherScreenSizes) {
  {
    SCOPED_TRACE("40 columns");
    OnDisplay s(40, 25);
    EXPECT_EQ(RunErrorCode([&] { s.console.MoveCursor(1, 41); }), 5);
    s.console.MoveCursor(3, 30);
    s.console.PrintText("Brindlewheat v1.0", true);  // 17 > 11 left: next row
    EXPECT_EQ(s.display.Row(3), Padded("", 40));
    EXPECT_EQ(s.display.Row(4), Padded("Brindlewheat v1.0", 40));
    s.console.MoveCursor(10, 1);
    s.console.PrintText(Letters(50) + "\t@", false);
    EXPECT_EQ(s.display.Row(10), Letters(40));
    EXPECT_EQ(s.display.Row(11), Padded(Letters(50).substr(40) + "      @", 40));
  }
  {
    SCOPED_TRACE("50 columns: a tab stops at the end of the row");
    OnDisplay s(50, 25);
    FillWithDots(s.display);
    s.console.MoveCursor(10, 49);
    s.console.PrintText("\t", false);
    s.console.PrintText("@", false);
    EXPECT_EQ(s.display.Row(10), std::string(48, '.') + "  ");
    EXPECT_EQ(s.display.Row(11), "@" + std::string(49, '.'));
  }
  {
    SCOPED_TRACE("43 rows: row 43 is kept apart");
    OnDisplay s(80, 43);
    auto rows = NumberRows(s.display);
    EXPECT_EQ(RunErrorCode([&] { s.console.MoveCursor(44, 1); }), 5);
    s.console.MoveCursor(43, 1);
    s.console.PrintText("x", true);
    EXPECT_EQ(s.display.Scrolls(), 1);
    EXPECT_EQ(s.display.Row(43), "x" + rows[42].substr(1));
    EXPECT_EQ(s.display.Row(42), Padded(""));
    EXPECT_EQ(s.display.Row(41), rows[41]);
    EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{42, 1}));
  }
}

TEST(Console, PrintNumberAddsABlank) {
  OnDisplay s;
  FillWithDots(s.display);
  s.console.MoveCursor(15, 1);
  s.console.PrintNumber(1234);
  EXPECT_EQ(s.display.Row(15), " 1234 " + std::string(74, '.'));
  EXPECT_EQ(CursorOf(s.console, s.display), (CellPosition{15, 7}));
  {
    SCOPED_TRACE("the blank counts in the fit rule");
    OnDisplay t;
    t.console.MoveCursor(15, 75);
    t.console.PrintNumber(1234);  // 6 bytes, 6 left: fits
    t.console.MoveCursor(16, 76);
    t.console.PrintNumber(1234);  // 5 left: next row
    EXPECT_EQ(t.display.Row(15), Padded(std::string(74, ' ') + " 1234 "));
    EXPECT_EQ(t.display.Row(16), Padded(""));
    EXPECT_EQ(t.display.Row(17), Padded(" 1234 "));
  }
}

TEST(Console, PlainTextsAreWrittenAsBlocks) {
  struct Case {
    const char* name;
    int column;
    std::string text;
    int writes;
  };
  const std::vector<Case> cases = {
      {"fitting text", 1, Letters(80), 1},
      {"fitting text after a fit-rule new line", 78, Letters(5), 1},
      {"text over two rows", 1, Letters(100), 2},
      {"text over three rows", 1, Letters(161), 3},
      {"runs between control bytes", 1, "ab\ncd\aef", 3},
      {"tab is one run of blanks", 1, "ab\tcd", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnDisplay s;
    s.console.MoveCursor(5, c.column);
    s.console.PrintText(c.text, true);
    EXPECT_EQ(s.display.WriteCalls(), c.writes);
  }
}

TEST(Console, StartsWhereTheDisplayStood) {
  {
    SCOPED_TRACE("mid-screen");
    OnDisplay s(80, 25, {10, 5});
    auto rows = NumberRows(s.display);
    EXPECT_FALSE(s.console.Used());
    s.console.PrintText("ab", false);
    EXPECT_TRUE(s.console.Used());
    rows[9].replace(4, 2, "ab");
    EXPECT_EQ(s.display.Screen(), rows);
    EXPECT_EQ(s.display.Scrolls(), 0);
  }
  {
    SCOPED_TRACE("on row 25: row 24, after one scroll at the first operation");
    OnDisplay s(80, 25, {25, 7});
    auto rows = NumberRows(s.display);
    EXPECT_EQ(s.display.Scrolls(), 0);
    EXPECT_EQ(s.display.HideCalls(), 0);
    s.console.PrintText("ab", false);
    EXPECT_EQ(s.display.Scrolls(), 1);
    EXPECT_EQ(s.display.Row(23), rows[23]);
    EXPECT_EQ(s.display.Row(24), Padded("      ab"));
    EXPECT_EQ(s.display.Row(25), rows[24]);
    s.console.PrintText("cd", false);
    EXPECT_EQ(s.display.Scrolls(), 1);
  }
  {
    // Row 24 is the bottom of the scrolling region, not the row kept apart: a
    // start there (the Windows console reports where its cursor really is)
    // scrolls nothing until a line is ended on it.
    SCOPED_TRACE("on row 24: no scroll at the first operation");
    OnDisplay s(80, 25, {24, 7});
    auto rows = NumberRows(s.display);
    s.console.PrintText("ab", false);
    EXPECT_EQ(s.display.Scrolls(), 0);
    rows[23].replace(6, 2, "ab");
    EXPECT_EQ(s.display.Screen(), rows);
    s.console.PrintText("", true);
    EXPECT_EQ(s.display.Scrolls(), 1) << "the end of a line on row 24 scrolls";
  }
  {
    SCOPED_TRACE("on row 25, first operation MoveCursor");
    OnDisplay s(80, 25, {25, 1});
    s.console.MoveCursor(3, 3);
    EXPECT_EQ(s.display.Scrolls(), 1);
  }
}

TEST(Console, DisplayCursorHiddenWhileUsed) {
  OnDisplay s;
  EXPECT_EQ(s.display.HideCalls(), 0);
  s.console.MoveCursor(2, 2);
  s.console.PrintText("ab", true);
  s.console.ClearScreen();
  EXPECT_TRUE(s.display.CursorHidden());
  EXPECT_EQ(s.display.HideCalls(), 1);

  s.console.MoveCursor(16, 1);
  s.console.EndConsole();
  EXPECT_FALSE(s.display.CursorHidden());
  EXPECT_EQ(s.display.ShownAt(), (CellPosition{16, 1}));
}

TEST(Console, EndConsoleShowsAFullRowAtItsLastColumn) {
  OnDisplay s;
  s.console.MoveCursor(5, 1);
  s.console.PrintText(Letters(80), false);
  s.console.EndConsole();
  EXPECT_EQ(s.display.ShownAt(), (CellPosition{5, 80}));
}

TEST(Console, UnusedConsoleTouchesNothing) {
  OnDisplay s(80, 25, {25, 3});
  s.console.PrepareForBypass();
  s.console.NoteBypassLineEnd();
  s.console.EndConsole();
  EXPECT_FALSE(s.console.Used());
  EXPECT_EQ(s.display.HideCalls(), 0);
  EXPECT_EQ(s.display.Scrolls(), 0);
  EXPECT_FALSE(s.display.ShownAt().has_value());
  EXPECT_TRUE(s.display.Detaches().empty());
}

TEST(Console, BypassLineEnds) {
  struct Case {
    int row, column;
    CellPosition after;
  };
  for (const Case& c : {Case{10, 5, {11, 1}}, Case{23, 80, {24, 1}}, Case{24, 3, {24, 1}}, Case{25, 3, {24, 1}}}) {
    SCOPED_TRACE("from (" + std::to_string(c.row) + ", " + std::to_string(c.column) + ")");
    OnDisplay s;
    s.console.MoveCursor(c.row, c.column);
    s.console.PrepareForBypass();
    s.console.NoteBypassLineEnd();
    EXPECT_EQ(s.display.Detaches(), (std::vector<CellPosition>{{c.row, c.column}}));
    EXPECT_EQ(s.display.WriteCalls(), 0);
    EXPECT_EQ(s.display.Scrolls(), 0);
    s.console.EndConsole();
    EXPECT_EQ(s.display.ShownAt(), c.after);
  }
  {
    SCOPED_TRACE("detached at a full row's last column");
    OnDisplay s;
    s.console.MoveCursor(5, 1);
    s.console.PrintText(Letters(80), false);
    s.console.PrepareForBypass();
    EXPECT_EQ(s.display.Detaches(), (std::vector<CellPosition>{{5, 80}}));
    s.console.NoteBypassLineEnd();
    s.console.EndConsole();
    EXPECT_EQ(s.display.ShownAt(), (CellPosition{6, 1}));
  }
}

// The route taken when standard output is not the console.
struct Redirected {
  MemoryDisplay display;
  MemoryByteSink sink;
  Console console{display, sink, false};
};

TEST(ConsoleRedirected, PrintedBytesGoToStandardOutput) {
  Redirected r;
  r.console.MoveCursor(10, 5);
  r.console.PrintText("ab", true);
  EXPECT_EQ(r.sink.Bytes(), "ab\r\n");
  r.console.MoveCursor(3, 3);
  EXPECT_EQ(r.sink.Bytes(), "ab\r\n");
  EXPECT_EQ(r.display.Screen(), BlankScreen());
  EXPECT_EQ(r.display.WriteCalls(), 0);
}

TEST(ConsoleRedirected, BytesAndLineEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;  // each printed without end of line
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"line feed and carriage return each become CR LF", {"a\nb\rc\r\nd"}, "a\r\nb\r\nc\r\n\r\nd"},
      {"other control bytes pass unchanged",
       {std::string("\a\b\t\v\f\x1c\x1f\x7f\xff\x00", 10)},
       std::string("\a\b\t\v\f\x1c\x1f\x7f\xff\x00", 10)},
      {"no wrap at column 80", {Letters(100)}, Letters(100)},
      {"past column 80 the next text starts a line", {Letters(100), "b"}, Letters(100) + "\r\nb"},
      {"80 bytes fill the row; the next byte starts a line", {Letters(80), "b"}, Letters(80) + "\r\nb"},
      {"79 then 1 fit", {Letters(79), "b"}, Letters(79) + "b"},
      {"79 then 2 do not", {Letters(79), "bc"}, Letters(79) + "\r\nbc"},
      {"a text of 100 at column 1 gets no line end first", {Letters(100)}, Letters(100)},
      {"tab to column 9, then 72 fit", {"\t", Letters(72)}, "\t" + Letters(72)},
      {"tab to column 9, then 73 do not", {"\t", Letters(73)}, "\t\r\n" + Letters(73)},
      {"tab from column 71 to 73, then 8 fit", {Letters(70) + "\t", Letters(8)}, Letters(70) + "\t" + Letters(8)},
      {"tab from column 73 to 81, then 1 does not", {Letters(72) + "\t", "b"}, Letters(72) + "\t\r\nb"},
      {"form feed and vertical tab restart the column",
       {Letters(70) + "\f", Letters(80), "\v", Letters(80)},
       Letters(70) + "\f" + Letters(80) + "\r\n\v" + Letters(80)},
      {"line feed restarts the column", {Letters(70) + "\n", Letters(80)}, Letters(70) + "\r\n" + Letters(80)},
      {"an empty text at column 81 fits", {Letters(80), ""}, Letters(80)},
      // The fit rule taken as it stands: past column 81 not even an empty text fits.
      {"an empty text past column 81 starts a line", {Letters(81), ""}, Letters(81) + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Redirected r;
    for (const std::string& text : c.texts) r.console.PrintText(text, false);
    EXPECT_EQ(r.sink.Bytes(), c.bytes);
    EXPECT_EQ(r.display.Bells(), 0);
    EXPECT_EQ(r.display.Screen(), BlankScreen());
  }
}

TEST(ConsoleRedirected, ClearingAndPlacingStillActOnTheDisplay) {
  Redirected r;
  FillWithDots(r.display);
  r.console.PrintText("ab", false);
  r.console.ClearScreen();
  EXPECT_EQ(r.display.Screen(), BlankScreen());
  EXPECT_EQ(r.sink.Bytes(), "ab");
  EXPECT_EQ(RunErrorCode([&] { r.console.MoveCursor(26, 1); }), 5);
  r.console.MoveCursor(16, 4);
  r.console.PrintNumber(5);
  EXPECT_EQ(r.sink.Bytes(), "ab 5 ");
  EXPECT_EQ(CursorOf(r.console, r.display), (CellPosition{16, 4}));
}

// A count printed again and again, as the count of lines left out is, shows
// on both routes what the text of each value printed on its own shows: the
// digits carried over when it rises by one, its length growing at a carry
// out of the first digit, the exponent form from 10,000,000 on, and values
// that do not rise by one.
TEST(Console, ACountShowsTheTextOfEachValue) {
  std::vector<float> values;
  for (float v : {1020.0f, 1098.0f, 9997.0f, 99998.0f, 999997.0f, 9999997.0f}) {
    for (int step = 0; step < 4; ++step) values.push_back(v + static_cast<float>(step));
  }
  for (float v : {10000001.0f, 1500.0f, 1500.0f, 1499.0f, -2000.0f, -1999.0f, -1998.0f, 2000.5f, 2001.5f, 123456.0f,
                  16777216.0f, 16777216.0f, -0.0f, 3000.0f, 3001.0f}) {
    values.push_back(v);
  }
  for (const bool toDisplay : {false, true}) {
    SCOPED_TRACE(toDisplay ? "on the display" : "on standard output");
    MemoryDisplay display;
    MemoryByteSink sink;
    Console console{display, sink, toDisplay};
    MemoryDisplay expectedDisplay;
    MemoryByteSink expectedSink;
    Console expected{expectedDisplay, expectedSink, toDisplay};
    for (const float value : values) {
      SCOPED_TRACE(NumberText(value));
      console.MoveCursor(6, 67);
      console.PrintNumber(value);
      expected.MoveCursor(6, 67);
      expected.PrintText(NumberText(value) + " ", false);
      EXPECT_EQ(console.Cursor(), expected.Cursor());
      if (toDisplay) {
        EXPECT_EQ(display.Row(6), expectedDisplay.Row(6));
      }
    }
    console.EndConsole();
    expected.EndConsole();
    EXPECT_EQ(sink.Bytes(), expectedSink.Bytes());
  }
}

TEST(ConsoleRedirected, FlushedBeforeBypassAndAtTheEnd) {
  Redirected r;
  r.console.PrintText("ab", false);
  EXPECT_EQ(r.sink.Flushes(), 0);
  r.console.PrepareForBypass();
  EXPECT_EQ(r.sink.Flushes(), 1);
  EXPECT_TRUE(r.display.Detaches().empty());
  r.console.EndConsole();
  EXPECT_EQ(r.sink.Flushes(), 2);
}

// Cells held back on a paced display, against a display that takes every
// write: one console of each, given the same calls.
struct HeldAndWritten {
  HeldAndWritten() {
    // A frame is due once when asked to be.
    held.display.SetPace([this] {
      const MemoryDisplay::Pace now = pace;
      if (pace == MemoryDisplay::Pace::kDue) pace = MemoryDisplay::Pace::kLater;
      return now;
    });
  }
  template <typename Calls>
  void Both(Calls calls) {
    calls(held.console);
    calls(written.console);
  }
  MemoryDisplay::Pace pace = MemoryDisplay::Pace::kLater;
  OnDisplay held;
  OnDisplay written;
};

// The calls the status screen makes for a line, with a field of its own.
void ShowLine(Console& console, float length, std::string_view line) {
  static const PreparedField blanks(std::string(80, ' '), "");
  console.PrintLineField(8, blanks, 6, 43, length, line);
}

// The separate calls that ShowLine stands for.
void ShowLineCallByCall(Console& console, float length, std::string_view line) {
  console.MoveCursor(8, 1);
  console.PrintText(std::string(80, ' '), false);
  console.MoveCursor(6, 43);
  console.PrintNumber(length);
  console.MoveCursor(8, 1);
  console.PrintText(line, false);
}

void ShowStatus(Console& console, std::string_view word) {
  const PreparedField field(std::string(20, ' '), word);
  console.PrintField(6, 10, field);
}

void ShowCount(Console& console, float count) {
  console.MoveCursor(6, 67);
  console.PrintNumber(count);
}

// Held writes of the status field, the same on both consoles, until the held
// one's display is flushed (at most `most`): how many it took.
int HeldWritesUntilShown(HeldAndWritten& s, std::string_view word, int most) {
  int heldWrites = 0;
  while (s.held.display.Flushes() == 0 && heldWrites < most) {
    s.Both([word](Console& console) { ShowStatus(console, word); });
    ++heldWrites;
  }
  return heldWrites;
}

// What is held reaches the cells before anything else acts on the display,
// whatever comes after it, with no frame due in between.
TEST(ConsoleHeldCells, AnyOtherOperationDrawsWhatIsHeldFirst) {
  struct Case {
    const char* name;
    void (*then)(Console&);
  };
  const std::vector<Case> cases = {
      {"a print with a control byte", [](Console& c) { c.PrintText("a\tb", false); }},
      {"a bell", [](Console& c) { c.PrintText("\a", false); }},
      {"a print that wraps",
       [](Console& c) {
         c.MoveCursor(8, 75);
         c.PrintText(Letters(10), false);
       }},
      {"a line end that scrolls",
       [](Console& c) {
         c.MoveCursor(24, 1);
         c.PrintText("x", true);
       }},
      {"a line long enough to scroll", [](Console& c) { ShowLine(c, 1400, Letters(1400)); }},
      {"a line with a control byte", [](Console& c) { ShowLine(c, 3, "a\tb"); }},
      {"a form feed", [](Console& c) { c.PrintText("x\fy", false); }},
      {"clearing the screen", [](Console& c) { c.ClearScreen(); }},
      {"the bypass of a report", [](Console& c) { c.PrepareForBypass(); }},
      {"the end", [](Console& c) { c.EndConsole(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldAndWritten s;
    s.Both([](Console& console) {
      console.MoveCursor(2, 1);
      console.PrintText("frame", true);
      ShowStatus(console, "Reading");
      ShowLine(console, 123456, "the first line, the longer one");
      ShowStatus(console, "Type 1");
      ShowLine(console, 7, "the second");
      ShowCount(console, 42);
    });
    EXPECT_LE(s.held.display.WriteCalls(), 1) << "while no frame is due, at most the text the count takes the place of";
    EXPECT_EQ(s.held.console.Cursor(), s.written.console.Cursor());
    s.Both(c.then);
    EXPECT_EQ(s.held.display.Screen(), s.written.display.Screen());
    EXPECT_EQ(s.held.display.Bells(), s.written.display.Bells());
    EXPECT_EQ(s.held.display.Detaches(), s.written.display.Detaches());
    // Runs still held, drawn too late, would show here.
    EXPECT_EQ(CursorOf(s.held.console, s.held.display), CursorOf(s.written.console, s.written.display));
    EXPECT_EQ(s.held.display.Screen(), s.written.display.Screen()) << "at the end";
  }
}

// Runs held at overlapping places leave what the writes one by one leave: a
// later run wins only over the cells it covers.
TEST(ConsoleHeldCells, OverlappingRunsLeaveTheCellsOfTheWritesInTurn) {
  struct Case {
    const char* name;
    void (*calls)(Console&);
  };
  const std::vector<Case> cases = {
      {"a shorter count leaves the tail of the longer",
       [](Console& c) {
         ShowLine(c, 123456, "x");
         ShowLine(c, 7, "x");
       }},
      {"a longer count covers the shorter",
       [](Console& c) {
         ShowLine(c, 7, "x");
         ShowLine(c, 123456, "x");
       }},
      {"a shorter line",
       [](Console& c) {
         ShowLine(c, 1, Letters(80));
         ShowLine(c, 1, "short");
       }},
      {"a text over part of a field, then the field again",
       [](Console& c) {
         ShowStatus(c, "Reading");
         c.MoveCursor(6, 15);
         c.PrintText("XYZ", false);
         ShowStatus(c, "Type 1");
       }},
      {"a field over a text, then a text over the field",
       [](Console& c) {
         c.MoveCursor(6, 12);
         c.PrintText("XYZ", false);
         ShowStatus(c, "Checking");
         c.MoveCursor(6, 12);
         c.PrintText("Q", false);
       }},
      {"texts at other places of the same row",
       [](Console& c) {
         c.MoveCursor(3, 1);
         c.PrintText("abcdef", false);
         c.MoveCursor(3, 4);
         c.PrintText("Z", false);
         c.MoveCursor(3, 1);
         c.PrintText("q", false);
       }},
      {"a text on the line's row, then the line field",
       [](Console& c) {
         c.MoveCursor(8, 70);
         c.PrintText("tail", false);
         ShowLine(c, 5, "short");
       }},
      {"the line field, then a text inside it",
       [](Console& c) {
         ShowLine(c, 5, Letters(60));
         c.MoveCursor(8, 30);
         c.PrintText("inside", false);
         ShowLine(c, 5, "short");
       }},
      {"a line that runs on to the next rows, then a shorter one",
       [](Console& c) {
         ShowLine(c, 230, Letters(230));
         ShowLine(c, 100, Letters(100));
         ShowLine(c, 5, "short");
       }},
      {"a line that fills its two rows exactly", [](Console& c) { ShowLine(c, 160, Letters(160)); }},
      {"a text on a row the line runs on to, then the line",
       [](Console& c) {
         c.MoveCursor(9, 10);
         c.PrintText("abc", false);
         ShowLine(c, 120, Letters(120));
         c.MoveCursor(10, 2);
         c.PrintText("def", false);
       }},
      {"a count over the line field's number",
       [](Console& c) {
         ShowLine(c, 123456, "x");
         c.MoveCursor(6, 45);
         c.PrintNumber(9);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldAndWritten s;
    FillWithDots(s.held.display);
    FillWithDots(s.written.display);
    s.Both(c.calls);
    EXPECT_EQ(s.held.console.Cursor(), s.written.console.Cursor());
    s.Both([](Console& console) { console.EndConsole(); });
    EXPECT_EQ(s.held.display.Screen(), s.written.display.Screen());
  }
}

// A line longer than a row is held row by row: the cells and the cursor are
// those of the separate calls the field stands for, wherever its end falls
// (within a row, at a row's end, or low enough that a further row would
// scroll), after a longer line and before a shorter one.
TEST(ConsoleHeldCells, ALineOverSeveralRowsLeavesWhatTheSeparateCallsLeave) {
  for (const std::size_t length : {81, 100, 159, 160, 161, 240, 319, 320, 321, 1359, 1361}) {
    SCOPED_TRACE(length);
    HeldAndWritten s;
    FillWithDots(s.held.display);
    FillWithDots(s.written.display);
    const std::string longer = Letters(length + 35);
    const std::string line = std::string(length, '=');
    ShowLine(s.held.console, static_cast<float>(longer.size()), longer);
    ShowLineCallByCall(s.written.console, static_cast<float>(longer.size()), longer);
    ShowLine(s.held.console, static_cast<float>(length), line);
    ShowLineCallByCall(s.written.console, static_cast<float>(length), line);
    EXPECT_EQ(s.held.console.Cursor(), s.written.console.Cursor());
    ShowLine(s.held.console, 5, "short");
    ShowLineCallByCall(s.written.console, 5, "short");
    EXPECT_EQ(s.held.console.Cursor(), s.written.console.Cursor());
    s.Both([](Console& console) { console.EndConsole(); });
    EXPECT_EQ(s.held.display.Screen(), s.written.display.Screen());
  }
}

// A line whose tabs keep it on its row goes over the held row as the status
// screen shows it, tabs turned into blanks to the next stop, and leaves the
// cells and the cursor that the separate calls leave; a tab where the row is
// full, a line that the tabs take past the row and any other control byte
// take the separate calls.
TEST(ConsoleHeldCells, ALineWithTabsLeavesWhatTheSeparateCallsLeave) {
  static const PreparedField blanks(std::string(80, ' '), "");
  const auto inPlace = [](Console& c, float length, std::string_view line) {
    if (!c.HoldLineFieldInPlace(8, blanks, 6, 43, length, line)) c.PrintLineField(8, blanks, 6, 43, length, line);
  };
  struct Case {
    const char* name;
    std::string line;
    bool held;
  };
  const std::vector<Case> cases = {
      {"a tab first", "\tx", true},
      {"tabs between words", "ab\tcd\t\tef", true},
      {"a tab on a stop", "abcdefgh\tij", true},
      {"ten tabs fill the row", std::string(10, '\t'), true},
      {"a tab from the last column", Letters(79) + "\t", true},
      {"a tab on a full row", Letters(80) + "\t", false},
      {"eleven tabs run past the row", std::string(11, '\t'), false},
      {"a letter behind a tab that ends the row", Letters(75) + "\tx", false},
      {"a bell beside a tab", "a\tb\a", false},
  };
  for (const Case& c : cases) {
    for (const bool thenShort : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (thenShort ? ", then a short line" : ""));
      HeldAndWritten s;
      FillWithDots(s.held.display);
      FillWithDots(s.written.display);
      // The row and the length held first by a plain line, as every line but the first finds them.
      const std::string first = Letters(60);
      inPlace(s.held.console, 60, first);
      ShowLineCallByCall(s.written.console, 60, first);
      const int writesBefore = s.held.display.WriteCalls();
      inPlace(s.held.console, static_cast<float>(c.line.size()), c.line);
      ShowLineCallByCall(s.written.console, static_cast<float>(c.line.size()), c.line);
      EXPECT_EQ(s.held.display.WriteCalls() == writesBefore, c.held) << "held, not written";
      EXPECT_EQ(s.held.console.Cursor(), s.written.console.Cursor());
      if (thenShort) {
        inPlace(s.held.console, 5, "short");
        ShowLineCallByCall(s.written.console, 5, "short");
        EXPECT_EQ(s.held.console.Cursor(), s.written.console.Cursor());
      }
      s.Both([](Console& console) { console.EndConsole(); });
      EXPECT_EQ(s.held.display.Screen(), s.written.display.Screen());
    }
  }
}

// While no frame is due the latest value of each field is all that is kept;
// when one is, what is held is drawn and shown at once.
TEST(ConsoleHeldCells, DrawnAndShownWhenAFrameIsDue) {
  HeldAndWritten s;
  const auto lines = [&s](int from, int to) {
    for (int i = from; i < to; ++i) {
      s.Both([i](Console& console) {
        ShowStatus(console, i % 2 == 0 ? "Reading" : "Checking");
        ShowLine(console, static_cast<float>(i), Letters(static_cast<std::size_t>(i % 70)));
        ShowCount(console, static_cast<float>(i / 3));
      });
    }
  };
  lines(0, 100);
  EXPECT_EQ(s.held.display.WriteCalls(), 0);
  EXPECT_EQ(s.held.display.Flushes(), 0);
  s.pace = MemoryDisplay::Pace::kDue;
  EXPECT_LE(HeldWritesUntilShown(s, "Writing", 10), 4) << "a due frame is noticed within a few held writes";
  EXPECT_EQ(s.held.display.Screen(), s.written.display.Screen());
  EXPECT_LE(s.held.display.WriteCalls(), 4) << "one write a field";
  EXPECT_EQ(s.held.display.Flushes(), 1) << "the frame is shown at once";
  const int writes = s.held.display.WriteCalls();
  lines(100, 150);
  EXPECT_EQ(s.held.display.WriteCalls(), writes);
  s.pace = MemoryDisplay::Pace::kNow;
  lines(150, 152);
  EXPECT_EQ(s.held.display.Screen(), s.written.display.Screen()) << "a display that takes every write, within a few";
  const int drawn = s.held.display.WriteCalls();
  lines(152, 153);
  EXPECT_EQ(s.held.display.Screen(), s.written.display.Screen());
  EXPECT_GT(s.held.display.WriteCalls(), drawn) << "and then gets each as it comes";
}

// A display that says how many more asks it would answer the same way is
// asked that much less often, and a frame that falls due is still noticed at
// the next ask.
TEST(ConsoleHeldCells, AsksLeftOutAsTheDisplaySays) {
  for (const int leaveOut : {0, 7}) {
    SCOPED_TRACE("asks to leave out: " + std::to_string(leaveOut));
    HeldAndWritten s;
    s.held.display.SetAsksToLeaveOut(leaveOut);
    s.Both([](Console& console) { ShowStatus(console, "Reading"); });
    const int asksBefore = s.held.display.PaceAsks();
    constexpr int kHeldWrites = 320;
    for (int i = 0; i < kHeldWrites; ++i) {
      s.Both([i](Console& console) { ShowStatus(console, i % 2 == 0 ? "Writing" : "Reading"); });
    }
    const int heldWritesAnAsk = 4 * (leaveOut + 1);
    const int asks = s.held.display.PaceAsks() - asksBefore;
    EXPECT_GE(asks, kHeldWrites / heldWritesAnAsk - 1);
    EXPECT_LE(asks, kHeldWrites / heldWritesAnAsk + 1);
    EXPECT_EQ(s.held.display.WriteCalls(), 0);
    s.pace = MemoryDisplay::Pace::kDue;
    EXPECT_LE(HeldWritesUntilShown(s, "Checking", 100), heldWritesAnAsk) << "a due frame is noticed at the next ask";
    EXPECT_EQ(s.held.display.Screen(), s.written.display.Screen());
  }
}

}  // namespace
// Texts are scanned for control bytes several bytes at a time; wherever a
// control byte stands, printing the text whole must give what printing it
// byte by byte gives (the texts stay short of the row's end, where a lone
// control byte would first get a line end of its own).
TEST(Console, ControlBytesAreFoundAtEveryPlaceInALongText) {
  const std::string bytes("\t\n\r\v\f\x1c\x1f\x00\x1b\a\x7f\x80\xa0\xff ", 15);
  for (const char byte : bytes) {
    for (std::size_t offset = 0; offset < 24; ++offset) {
      std::string text = Letters(40);
      text[offset] = byte;
      SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(byte)) + " at " + std::to_string(offset));
      for (const bool toDisplay : {true, false}) {
        MemoryDisplay wholeDisplay;
        MemoryDisplay singleDisplay;
        MemoryByteSink wholeSink;
        MemoryByteSink singleSink;
        Console whole(wholeDisplay, wholeSink, toDisplay);
        Console single(singleDisplay, singleSink, toDisplay);
        whole.MoveCursor(10, 1);
        single.MoveCursor(10, 1);
        whole.PrintText(text, false);
        for (const char b : text) single.PrintText(std::string_view(&b, 1), false);
        // Where the next text starts tells the column apart on both routes.
        whole.PrintText(Letters(45), false);
        single.PrintText(Letters(45), false);
        EXPECT_EQ(wholeDisplay.Screen(), singleDisplay.Screen()) << (toDisplay ? "display" : "redirected");
        EXPECT_EQ(wholeSink.Bytes(), singleSink.Bytes()) << (toDisplay ? "display" : "redirected");
      }
    }
  }
}

}  // namespace bw
