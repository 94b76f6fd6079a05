#include "screen/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/call_site.h"
#include "core/run_error.h"
#include "fakes/memory_byte_sink.h"
#include "picture/cell_grid.h"
#include "screen/frame_pacer.h"
#include "screen/grid_console.h"
#include "screen/number_text.h"
#include "screen/stream_console.h"
#include "support/run_error_code.h"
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
using testing::RunErrorCode;

// The letters repeat every 26, so a wrapped text shows where it was cut: byte 80 (counted from 0)
// is 'A' + 80 % 26, which is 'C', and the second row of a long text must begin with it. A dropped
// or doubled byte shifts all that follow.
std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

// Every row named by its number ("row1", ...), so that a scroll shows.
std::vector<std::string> NumberedRows() {
  std::vector<std::string> rows;
  for (int row = 1; row <= picture::CellGrid::kRows; ++row) rows.push_back(Padded("row" + std::to_string(row)));
  return rows;
}

// Rows of '.', so that written blanks show.
std::vector<std::string> DotRows() { return std::vector<std::string>(picture::CellGrid::kRows, std::string(80, '.')); }

// Draws `rows` on the cleared screen through the console, so that the cells
// are the program's own: a scroll moves them.
void Draw(GridConsole& console, const std::vector<std::string>& rows) {
  console.ClearScreen();
  for (int row = 1; row <= picture::CellGrid::kRows; ++row) {
    console.MoveCursor(row, 1);
    console.PrintText(rows[static_cast<std::size_t>(row - 1)], false);
  }
}

// `rows` after the scrolling region, rows 1 to 24, moved up `count` times.
std::vector<std::string> Scrolled(std::vector<std::string> rows, int count) {
  for (int i = 0; i < count; ++i) {
    // Erasing the first row pulls row 25 up to index 23 for a moment. Inserting the blank at index
    // 23 pushes it back to index 24, so the row below the region ends where it began and the blank
    // becomes row 24.
    rows.erase(rows.begin());
    rows.insert(rows.begin() + (Console::kRegionBottom - 1), Padded(""));
  }
  return rows;
}

// The RunError that `action` raised, if any.
template <typename Action>
std::optional<RunError> Raised(Action action) {
  // Only a RunError is turned into a value; another exception passes through and fails the test.
  // The error is handed back as a copy, so its code and location can be looked at after the
  // handler has ended.
  try {
    action();
  } catch (const RunError& error) {
    return error;
  }
  return std::nullopt;
}

// --- The display route: the rules act on the cells the screen shows. ---

TEST(GridConsole, FitRuleAndWrapping) {
  // One piece of text expected on the screen. It is laid over the numbered rows, so cells it does
  // not cover keep what was drawn: "ab" at (10, 5) turns "row10" into "row1ab".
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
    // Column 81 stands for a full row: the last cell is written and the wrap is still to come.
    CellPosition cursor;
  };
  const std::string l100 = Letters(100);
  // A text fits when its length is at most 81 minus the column. At column 78 there are 3 cells
  // left, so 5 bytes start on row 11; at column 76 there are 5, so they fill 76 to 80 and leave
  // the cursor at 81. A text longer than a row starts where it is when that is column 1, and
  // otherwise goes to the next row first and then wraps.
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
    OnGrid s;
    const auto rows = NumberedRows();
    Draw(s.console, rows);
    s.console.MoveCursor(c.row, c.column);
    s.console.PrintText(c.text, c.endLine);
    auto expected = rows;
    for (const Placement& p : c.cells) Put(expected, p.row, p.column, p.text);
    // Every other row where it was: nothing scrolled.
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), c.cursor);
  }
}

// A full row leaves the cursor at column 81 and the scroll is put off until another byte is
// written. Scrolling as soon as column 80 is filled would lose row 1 for nothing, which the first
// two parts would show: one looks before the next byte, the other moves away instead of sending
// it.
TEST(GridConsole, FullRowWrapsOnlyWhenTheNextByteComes) {
  const auto rows = NumberedRows();
  {
    SCOPED_TRACE("80 bytes on row 24, then one more");
    OnGrid s;
    Draw(s.console, rows);
    s.console.MoveCursor(24, 1);
    s.console.PrintText(Letters(80), false);
    auto expected = rows;
    Put(expected, 24, 1, Letters(80));
    EXPECT_EQ(s.Shown(), expected);
    s.console.PrintText("Z", false);
    // Rows 1 to 24 moved up; row 25 stayed.
    expected = Scrolled(expected, 1);
    Put(expected, 24, 1, "Z");
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{24, 2}));
  }
  {
    SCOPED_TRACE("80 bytes on row 24, then MoveCursor");
    OnGrid s;
    Draw(s.console, rows);
    s.console.MoveCursor(24, 1);
    s.console.PrintText(Letters(80), false);
    // Placing the cursor elsewhere drops the pending wrap, so the full row 24 never causes a
    // scroll.
    s.console.MoveCursor(10, 5);
    s.console.PrintText("Z", false);
    auto expected = rows;
    Put(expected, 24, 1, Letters(80));
    Put(expected, 10, 5, "Z");
    EXPECT_EQ(s.Shown(), expected);
  }
  {
    SCOPED_TRACE("text running past row 24 scrolls once per new row");
    OnGrid s;
    Draw(s.console, rows);
    s.console.MoveCursor(24, 1);
    // 200 bytes take rows of 80, 80 and 40. The first starts on row 24 and is carried up by the
    // two scrolls to row 22; the last 40 bytes end on row 24 with the cursor at column 41.
    const std::string text = Letters(200);
    s.console.PrintText(text, false);
    auto expected = Scrolled(rows, 2);
    Put(expected, 22, 1, text.substr(0, 80));
    Put(expected, 23, 1, text.substr(80, 80));
    Put(expected, 24, 1, text.substr(160));
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{24, 41}));
  }
}

TEST(GridConsole, NewLineAtTheBottom) {
  const auto rows = NumberedRows();
  // Row 25 lies outside the scrolling region. A line ended there does not move row 25 itself: the
  // region scrolls by one and the cursor enters it on its blank bottom row.
  struct Case {
    const char* name;
    int row;
    int scrolls;
    CellPosition cursor;
  };
  for (const Case& c : {Case{"row 23 goes to row 24", 23, 0, {24, 1}}, Case{"row 24 scrolls", 24, 1, {24, 1}},
                        Case{"row 25 scrolls the region and goes to row 24", 25, 1, {24, 1}}}) {
    SCOPED_TRACE(c.name);
    OnGrid s;
    Draw(s.console, rows);
    s.console.MoveCursor(c.row, 5);
    s.console.PrintText("", true);
    EXPECT_EQ(s.Shown(), Scrolled(rows, c.scrolls));
    EXPECT_EQ(CursorOf(s.console), c.cursor);
  }
  {
    SCOPED_TRACE("a full row 25 wraps into the region");
    OnGrid s;
    Draw(s.console, rows);
    s.console.MoveCursor(25, 1);
    // 81 bytes are longer than any row, but the text already stands at column 1 and so starts at
    // once. 80 bytes fill row 25, and the last one scrolls the region and lands at (24, 1).
    s.console.PrintText(Letters(81), false);
    auto expected = Scrolled(rows, 1);
    Put(expected, 25, 1, Letters(80));
    Put(expected, 24, 1, Letters(81).substr(80));
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{24, 2}));
  }
}

// A tab writes blanks up to the next of columns 9, 17, 25 and so on, and writes at least one. The
// dots under it show which cells were overwritten, and the '@' printed afterwards shows where the
// cursor came to rest.
TEST(GridConsole, Tabs) {
  struct Case {
    const char* name;
    std::string before;  // printed from (10, 1) in the same text as the tab
    int column;          // where the tab starts (after `before` when that is set)
    std::string row10, row11;
  };
  const std::string dots(80, '.');
  // From column 5 the tab blanks columns 5 to 8 and the '@' lands on 9. From column 80 it blanks
  // one cell and leaves the row full, so the '@' wraps to row 11. From column 81 the row wraps
  // first and the tab then counts from column 1, giving 8 blanks on row 11.
  const std::vector<Case> cases = {
      {"column 1 to 9", "", 1, "        @" + dots.substr(9), dots},
      {"column 5 to 9", "", 5, "....    @" + dots.substr(9), dots},
      {"column 8 to 9", "", 8, "....... @" + dots.substr(9), dots},
      {"column 9 to 17", "", 9, "........        @" + dots.substr(17), dots},
      {"column 16 to 17", "", 16, "............... @" + dots.substr(17), dots},
      {"column 80 to 81", "", 80, dots.substr(0, 79) + " ", "@" + dots.substr(1)},
      {"column 81 wraps, then 8 blanks", Letters(80), 0, Letters(80), "        @" + dots.substr(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnGrid s;
    Draw(s.console, DotRows());
    s.console.MoveCursor(10, c.before.empty() ? c.column : 1);
    // Both go in one text, so the tab itself meets column 81. As a text of its own it would be one
    // byte with no cell left, and the fit rule would end the row before the tab was looked at.
    s.console.PrintText(c.before + "\t", false);
    s.console.PrintText("@", false);
    EXPECT_EQ(s.ShownRow(10), c.row10);
    EXPECT_EQ(s.ShownRow(11), c.row11);
  }
}

TEST(GridConsole, ControlBytesThatMoveOrClear) {
  {
    SCOPED_TRACE("form feed clears everything, rest at row 1");
    OnGrid s;
    Draw(s.console, DotRows());
    s.console.MoveCursor(10, 5);
    // "ab" is drawn before the form feed and is erased with the rest, so only "cd" is left, at the
    // top of the screen.
    s.console.PrintText("ab\fcd", false);
    auto expected = BlankScreen();
    Put(expected, 1, 1, "cd");
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{1, 3}));
  }
  {
    SCOPED_TRACE("vertical tab goes to row 1 without erasing");
    OnGrid s;
    Draw(s.console, DotRows());
    s.console.MoveCursor(10, 5);
    s.console.PrintText("ab\vcd", false);
    auto expected = DotRows();
    Put(expected, 10, 5, "ab");
    Put(expected, 1, 1, "cd");
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{1, 3}));
  }
  {
    SCOPED_TRACE("line feed and carriage return each go to the next row");
    OnGrid s;
    s.console.ClearScreen();
    s.console.MoveCursor(10, 5);
    // Each of the two bytes ends the line by itself and returns to column 1; a carriage return
    // does not go back to the start of the same row.
    s.console.PrintText("ab\ncd\ref", false);
    auto expected = BlankScreen();
    Put(expected, 10, 5, "ab");
    Put(expected, 11, 1, "cd");
    Put(expected, 12, 1, "ef");
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{12, 3}));
  }
  {
    SCOPED_TRACE("bell sounds and writes nothing");
    OnGrid s;
    s.console.MoveCursor(10, 5);
    // The bell takes no cell: 'b' follows 'a' directly, in column 6.
    s.console.PrintText("a\ab", false);
    EXPECT_EQ(s.display.Bells(), 1);
    EXPECT_EQ(s.ShownRow(10), Padded("    ab"));
  }
}

TEST(GridConsole, CursorKeys) {
  struct Case {
    const char* name;
    int row;
    bool fullRow;  // start at column 81 of `row`, else at `column`
    int column;
    char key;
    CellPosition cursor;
  };
  // Left and right cross from row to row only inside rows 1 to 24, and up and down stop at the
  // edges of that region. Row 25 is cut off from it in every direction. Column 81 counts as one
  // place past the last cell: left from it goes to 80, and up keeps it.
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
  const auto rows = NumberedRows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnGrid s;
    Draw(s.console, rows);
    auto expected = rows;
    if (c.fullRow) {
      s.console.MoveCursor(c.row, 1);
      // The key is part of the text that fills the row, so it acts on column 81. Printed
      // separately it would not fit, and the fit rule would move the cursor to the next row before
      // the key took effect.
      s.console.PrintText(Letters(80) + c.key, false);
      Put(expected, c.row, 1, Letters(80));
    } else {
      s.console.MoveCursor(c.row, c.column);
      s.console.PrintText(std::string(1, c.key), false);
    }
    // A key moves the cursor only: no cell changes, nothing scrolls.
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), c.cursor);
  }
}

TEST(GridConsole, BytesShownAsCharacters) {
  // The length is given because the first byte is zero, and a string built from the bare literal
  // would end there. Each of the 11 bytes takes one cell, so the cursor goes from column 5 to 16.
  const std::string shown("\x00\x01\x06\x08\x0e\x1a\x1b\x7f\x80\xb0\xff", 11);
  OnGrid s;
  s.console.MoveCursor(10, 5);
  s.console.PrintText(shown, false);
  EXPECT_EQ(s.ShownRow(10), Padded("    " + shown));
  EXPECT_EQ(s.display.Bells(), 0);
  EXPECT_EQ(CursorOf(s.console), (CellPosition{10, 16}));
}

TEST(GridConsole, ClearScreenBlanksEveryRow) {
  OnGrid s;
  // What the terminal showed before the program, and a text of its own.
  for (int row = 1; row <= picture::CellGrid::kRows; ++row) s.display.SetRow(row, std::string(80, '.'));
  s.console.MoveCursor(20, 30);
  s.console.PrintText("xyz", false);
  EXPECT_EQ(s.ShownRow(20).substr(29, 3), "xyz");
  s.console.ClearScreen();
  EXPECT_EQ(s.Shown(), BlankScreen());
  EXPECT_EQ(CursorOf(s.console), (CellPosition{1, 1}));
}

TEST(GridConsole, PrintNumberAddsABlank) {
  OnGrid s;
  Draw(s.console, DotRows());
  s.console.MoveCursor(15, 1);
  // The printed text is that of NumberText followed by one blank: 6 bytes for 1234, which leaves
  // the cursor at column 7. Cells from there on keep their dots, so the number clears nothing
  // beyond its own length.
  s.console.PrintNumber(1234);
  EXPECT_EQ(s.ShownRow(15), " 1234 " + std::string(74, '.'));
  EXPECT_EQ(CursorOf(s.console), (CellPosition{15, 7}));
  {
    SCOPED_TRACE("the blank counts in the fit rule");
    OnGrid t;
    t.console.MoveCursor(15, 75);
    t.console.PrintNumber(1234);  // 6 bytes, 6 left: fits
    t.console.MoveCursor(16, 76);
    t.console.PrintNumber(1234);  // 5 left: next row
    EXPECT_EQ(t.ShownRow(15), Padded(std::string(74, ' ') + " 1234 "));
    EXPECT_EQ(t.ShownRow(16), Padded(""));
    EXPECT_EQ(t.ShownRow(17), Padded(" 1234 "));
    EXPECT_EQ(CursorOf(t.console), (CellPosition{17, 7}));
  }
}

// What the terminal showed before the program stays on show until the
// program draws over it; the cursor starts where the display's stood.
TEST(GridConsole, StartsWhereTheDisplayStood) {
  const auto rows = NumberedRows();
  const auto startWith = [&rows](OnGrid& s) {
    for (int row = 1; row <= picture::CellGrid::kRows; ++row)
      s.display.SetRow(row, rows[static_cast<std::size_t>(row - 1)]);
  };
  {
    SCOPED_TRACE("mid-screen");
    OnGrid s({10, 5});
    startWith(s);
    EXPECT_FALSE(s.console.Used());
    s.console.PrintText("ab", false);
    EXPECT_TRUE(s.console.Used());
    auto expected = rows;
    Put(expected, 10, 5, "ab");
    EXPECT_EQ(s.Shown(), expected);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{10, 7}));
  }
  {
    SCOPED_TRACE("on row 25: row 24, made room for once at the first operation");
    OnGrid s({25, 7});
    startWith(s);
    s.console.PrintText("ab", false);
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(s.ShownRow(row), rows[static_cast<std::size_t>(row)]) << "row " << row << " moved up";
    }
    EXPECT_EQ(s.ShownRow(24), Padded("      ab"));
    EXPECT_EQ(s.ShownRow(25), rows[24]);
    s.console.PrintText("cd", false);
    EXPECT_EQ(s.ShownRow(24), Padded("      abcd")) << "no second scroll";
    EXPECT_EQ(CursorOf(s.console), (CellPosition{24, 11}));
  }
  {
    // Row 24 is the bottom of the scrolling region, not the row kept apart: a
    // start there (the Windows console reports where its cursor really is)
    // scrolls nothing until a line is ended on it.
    SCOPED_TRACE("on row 24: no scroll at the first operation");
    OnGrid s({24, 7});
    startWith(s);
    s.console.PrintText("ab", false);
    auto expected = rows;
    Put(expected, 24, 7, "ab");
    EXPECT_EQ(s.Shown(), expected);
    s.console.PrintText("", true);
    EXPECT_EQ(s.ShownRow(23).substr(6, 2), "ab") << "the end of a line on row 24 scrolls";
    EXPECT_EQ(s.ShownRow(24), Padded(""));
    EXPECT_EQ(s.ShownRow(25), rows[24]);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{24, 1}));
  }
  {
    SCOPED_TRACE("on row 25, first operation MoveCursor");
    OnGrid s({25, 1});
    startWith(s);
    s.console.MoveCursor(3, 3);
    EXPECT_EQ(s.ShownRow(24), Padded(""));
    EXPECT_EQ(s.ShownRow(25), rows[24]);
    EXPECT_EQ(CursorOf(s.console), (CellPosition{3, 3}));
  }
}

// Drawing alone leaves the display's cursor as it was; it is hidden once a frame is put out.
// Ending the console brings it back at the console's own position, so whatever follows on the
// terminal goes on from there.
TEST(GridConsole, DisplayCursorHiddenWhileUsed) {
  OnGrid s;
  s.console.MoveCursor(2, 2);
  s.console.PrintText("ab", true);
  s.console.ClearScreen();
  EXPECT_FALSE(s.display.CursorHidden()) << "nothing shown yet";
  s.console.PresentNow();
  EXPECT_TRUE(s.display.CursorHidden());

  s.console.MoveCursor(16, 1);
  s.console.EndConsole();
  EXPECT_FALSE(s.display.CursorHidden());
  EXPECT_EQ(s.display.ShownAt(), (CellPosition{16, 1}));
}

TEST(GridConsole, EndConsoleShowsAFullRowAtItsLastColumn) {
  OnGrid s;
  s.console.MoveCursor(5, 1);
  s.console.PrintText(Letters(80), false);
  // Column 81 is a state of the console and not a cell of the display, so the cursor is shown at
  // column 80.
  s.console.EndConsole();
  EXPECT_EQ(s.display.ShownAt(), (CellPosition{5, 80}));
  EXPECT_EQ(s.display.Row(5), Letters(80));
}

TEST(GridConsole, UnusedConsoleTouchesNothing) {
  OnGrid s({25, 3});
  const auto rows = NumberedRows();
  for (int row = 1; row <= picture::CellGrid::kRows; ++row)
    s.display.SetRow(row, rows[static_cast<std::size_t>(row - 1)]);
  s.console.PrepareForBypass();
  s.console.NoteBypassed("Illegal function call\r\n");
  s.console.ShowBeforeWait();
  s.console.ShowBeforeStop();
  s.console.KeepShown();
  s.console.EndConsole();
  EXPECT_FALSE(s.console.Used());
  EXPECT_EQ(s.display.Presents(), 0);
  EXPECT_EQ(s.display.Screen(), rows);
  EXPECT_FALSE(s.display.CursorHidden());
  EXPECT_FALSE(s.display.ShownAt().has_value());
  EXPECT_TRUE(s.display.Placements().empty());
}

// The report bypasses the console: before it the display shows everything
// drawn with its cursor left at the console's; after it the cursor follows
// each CR LF, never below row 24, and the report's text is kept where the
// terminal shows it, so that a repaint does not wipe it.
TEST(GridConsole, Bypass) {
  struct Case {
    int row, column;
    CellPosition after;
  };
  const auto rows = NumberedRows();
  // The four starts cover an ordinary row, the step onto row 24, row 24 itself, and row 25. In the
  // last two the cursor ends on (24, 1), but only from row 25 does the terminal scroll.
  for (const Case& c : {Case{10, 5, {11, 1}}, Case{23, 80, {24, 1}}, Case{24, 3, {24, 1}}, Case{25, 3, {24, 1}}}) {
    SCOPED_TRACE("from (" + std::to_string(c.row) + ", " + std::to_string(c.column) + ")");
    OnGrid s;
    Draw(s.console, rows);
    s.console.MoveCursor(c.row, c.column);
    s.console.PrepareForBypass();
    EXPECT_EQ(s.display.Placements(), (std::vector<CellPosition>{{c.row, c.column}}));
    EXPECT_EQ(s.display.Screen(), rows);
    s.console.NoteBypassed("\r\n");
    s.console.EndConsole();
    if (c.row < 25) {
      EXPECT_EQ(s.display.Screen(), rows) << "the line end draws nothing and scrolls nothing";
    } else {
      // A terminal takes a new line on its last row by scrolling all its
      // rows: the screen kept for a repaint follows it.
      auto scrolled = rows;
      // All 25 rows move here, unlike in Scrolled, where row 25 stays: this is the terminal's own
      // scroll and it knows nothing of the region.
      scrolled.erase(scrolled.begin());
      scrolled.push_back(std::string(80, ' '));
      EXPECT_EQ(s.display.Screen(), scrolled);
    }
    EXPECT_EQ(s.display.ShownAt(), c.after);
  }
  {
    SCOPED_TRACE("placed at a full row's last column");
    OnGrid s;
    s.console.MoveCursor(5, 1);
    s.console.PrintText(Letters(80), false);
    s.console.PrepareForBypass();
    EXPECT_EQ(s.display.Placements(), (std::vector<CellPosition>{{5, 80}}));
    s.console.NoteBypassed("\r\n");
    s.console.EndConsole();
    EXPECT_EQ(s.display.ShownAt(), (CellPosition{6, 1}));
  }
  {
    SCOPED_TRACE("the report's text is kept");
    OnGrid s;
    s.console.ClearScreen();
    s.console.MoveCursor(16, 1);
    s.console.PrepareForBypass();
    s.console.NoteBypassed("Illegal function call in module\r\nHit any key");
    auto expected = BlankScreen();
    Put(expected, 16, 1, "Illegal function call in module");
    Put(expected, 17, 1, "Hit any key");
    EXPECT_EQ(s.display.Screen(), expected);
    s.console.KeepShown();
    EXPECT_EQ(s.display.Screen(), expected) << "painted again at the key prompt";
    s.console.EndConsole();
    EXPECT_EQ(s.display.Screen(), expected);
    EXPECT_EQ(s.display.ShownAt(), (CellPosition{17, 1})) << "the cursor follows the line ends only";
  }
  {
    SCOPED_TRACE("a report and the prompt from the last row but one");
    OnGrid s;
    s.console.ClearScreen();
    s.console.MoveCursor(24, 1);
    s.console.PrepareForBypass();
    // From row 24 the first CR LF goes to row 25, where the report is written. The CR LF after it
    // scrolls the report to row 24, and the one that opens the second call scrolls it to 23, so
    // the prompt lands on 25. The terminal's position must therefore carry over between the calls,
    // apart from the console's cursor, which stops at row 24.
    s.console.NoteBypassed("\r\nDisk full in module\r\n");
    s.console.NoteBypassed("\r\nHit any key");
    auto expected = BlankScreen();
    // The terminal went down to row 25 and then scrolled twice.
    Put(expected, 23, 1, "Disk full in module");
    Put(expected, 25, 1, "Hit any key");
    EXPECT_EQ(s.display.Screen(), expected);
    s.console.KeepShown();
    EXPECT_EQ(s.display.Screen(), expected) << "painted again at the key prompt, nothing over the report";
  }
}

// The line field, shown once a line, is where the console notices that a
// frame is due: while the clock stands still the screen keeps the last
// frame, and once the frame interval has passed the latest line is on show
// within FramePacer::kTicksPerClockReading lines.
TEST(GridConsole, AFrameFallingDueIsShownWithinABoundOfLines) {
  static const std::string kBlanks(80, ' ');
  static const GridConsole::LineBlanks blanks(kBlanks);
  OnGrid s;
  s.console.ClearScreen();
  int shownLines = 0;
  std::string line;
  const auto nextLine = [&] {
    line = "line " + std::to_string(shownLines++);
    s.console.PrintLineField(8, blanks, 6, 43, static_cast<float>(line.size()), line);
  };
  nextLine();
  EXPECT_EQ(s.display.Row(8), Padded("line 0")) << "the first frame is due at once";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string lastShown = s.display.Row(8);
    for (int i = 0; i < 500; ++i) {
      if (i == 250) s.now += FramePacer::kFrameInterval - 1;
      nextLine();
    }
    EXPECT_EQ(s.display.Row(8), lastShown) << "no frame before the interval has passed";
    s.now += 1;
    int lines = 0;
    while (s.display.Row(8) != Padded(line) && lines <= FramePacer::kTicksPerClockReading) {
      nextLine();
      ++lines;
    }
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, FramePacer::kTicksPerClockReading);
    EXPECT_EQ(s.display.Row(6).substr(42, 3), " " + std::to_string(line.size()) + " ");
    const auto shown = s.display.Screen();
    EXPECT_EQ(s.Shown(), shown) << "the frame shows all that was drawn";
  }
}

// The pace in the clock's own terms, the figures written out rather than
// taken from the pacer, so that a change of its constants shows here: however
// fast the lines come, no two frames are less than 33 ms of the clock apart
// (about 30 a second), and once 34 ms have passed since the last frame the
// next one is shown within 16 lines.
TEST(GridConsole, FramesComeAtMostEvery33MsOfTheClockAndWithin16LinesOnceDue) {
  static const std::string kBlanks(80, ' ');
  static const GridConsole::LineBlanks blanks(kBlanks);
  constexpr std::int64_t kShortestGap = 33'000;
  constexpr std::int64_t kDue = 34'000;
  constexpr int kLinesOnceDue = 16;
  for (const std::int64_t perLine : {std::int64_t{50}, std::int64_t{700}, std::int64_t{4'000}}) {
    SCOPED_TRACE(std::to_string(perLine) + " us a line");
    OnGrid s;
    s.console.ClearScreen();
    std::vector<std::int64_t> frames;  // the clock at each frame
    int linesDue = 0;
    for (int i = 0; i < 20'000; ++i) {
      const std::string line = "line " + std::to_string(i);
      const int presents = s.display.Presents();
      s.console.PrintLineField(8, blanks, 6, 43, static_cast<float>(line.size()), line);
      if (s.display.Presents() != presents) {
        if (!frames.empty()) {
          ASSERT_GE(s.now - frames.back(), kShortestGap) << "frame " << frames.size() << " at line " << i;
        }
        frames.push_back(s.now);
        linesDue = 0;
      } else if (!frames.empty() && s.now - frames.back() >= kDue) {
        ASSERT_LT(++linesDue, kLinesOnceDue) << "no frame " << linesDue << " lines after one was due, at line " << i;
      }
      s.now += perLine;
    }
    // The bound once due would hold vacuously on a pacer that showed nothing.
    EXPECT_GE(frames.size(), static_cast<std::size_t>(20'000 * perLine / (kDue + kLinesOnceDue * perLine)));
  }
}

// Whatever the pace, what is drawn is on show before a read waits on another
// program, at the report's bypass, while the key prompt waits and at the end.
TEST(GridConsole, WhatIsDrawnIsShownBeforeEveryWaitAndAtTheEnd) {
  static const std::string kStatusBlanks(20, ' ');
  static const std::string kLineBlanks(80, ' ');
  static const GridConsole::StatusField status(kStatusBlanks, "Type 1");
  static const GridConsole::LineBlanks blanks(kLineBlanks);
  struct Case {
    const char* name;
    void (*action)(GridConsole&);
    bool placed;  // the cursor left where bytes that bypass the display go
    bool shown;   // the cursor shown: the end
  };
  const std::vector<Case> cases = {
      {"before a read waits", [](GridConsole& c) { c.ShowBeforeWait(); }, false, false},
      {"at the report's bypass", [](GridConsole& c) { c.PrepareForBypass(); }, true, false},
      {"while the key prompt waits", [](GridConsole& c) { c.KeepShown(); }, true, false},
      {"at the end", [](GridConsole& c) { c.EndConsole(); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnGrid s;
    s.console.ClearScreen();
    s.console.MoveCursor(2, 1);
    s.console.PrintText("frame", true);
    s.console.PrintLineField(8, blanks, 6, 43, 5, "first");
    s.console.PrintField(6, 10, status);
    s.console.PrintLineField(8, blanks, 6, 43, 6, "second");
    s.console.MoveCursor(6, 67);
    s.console.PrintNumber(42);
    ASSERT_EQ(s.display.Row(8), Padded("first")) << "no frame due since the first";
    c.action(s.console);
    auto expected = BlankScreen();
    Put(expected, 2, 1, "frame");
    Put(expected, 6, 10, "Type 1");
    Put(expected, 6, 43, " 6 ");
    Put(expected, 6, 67, " 42 ");
    Put(expected, 8, 1, "second");
    EXPECT_EQ(s.display.Screen(), expected);
    const CellPosition cursor{6, 71};
    EXPECT_EQ(CursorOf(s.console), cursor);
    EXPECT_EQ(s.display.Placements(), c.placed ? std::vector<CellPosition>{cursor} : std::vector<CellPosition>{});
    EXPECT_EQ(s.display.ShownAt(), c.shown ? std::optional<CellPosition>(cursor) : std::nullopt);
    EXPECT_EQ(s.display.CursorHidden(), !c.shown);
  }
}

// --- The redirected route: bytes on standard output, the fit rule on the
// output column. ---

TEST(StreamConsole, PrintedBytesGoToStandardOutputAndNothingElseDoes) {
  OnStream r;
  r.console.MoveCursor(10, 5);
  r.console.PrintText("ab", true);
  EXPECT_EQ(r.Sent(), "ab\r\n");
  r.console.MoveCursor(3, 3);
  r.console.ClearScreen();
  EXPECT_EQ(r.Sent(), "ab\r\n");
  EXPECT_EQ(CursorOf(r.console), (CellPosition{1, 1}));
  EXPECT_EQ(RunErrorCode([&] { r.console.MoveCursor(26, 1); }), 5);
  // The placed cursor and the output column are separate. The last line ended with CR LF, so the
  // number is sent from output column 1 whatever position is set here, and the cursor remains at
  // column 4 afterwards.
  r.console.MoveCursor(16, 4);
  r.console.PrintNumber(5);
  EXPECT_EQ(r.Sent(), "ab\r\n 5 ");
  EXPECT_EQ(CursorOf(r.console), (CellPosition{16, 4})) << "printing leaves the cursor where it was placed";
}

// Here the console never breaks a text on its own; it only sends a CR LF before a text that does
// not fit. The column is counted from the bytes sent, with tabs going to their stops, and is not
// held at 81 when a text runs longer.
TEST(StreamConsole, BytesAndLineEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;  // each printed without end of line
    std::string bytes;
  };
  // A text fits when its length is at most 81 minus the output column. 70 letters and a tab reach
  // column 73, where 8 bytes fit; 72 letters and a tab reach 81, where not one does. An empty text
  // fits at 81 (0 left), but after 81 letters the column is 82, which leaves -1, so even that
  // starts a line.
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
      {"a tab counted from its own column", {"ABC\t", Letters(50)}, "ABC\t" + Letters(50)},
      {"ABC, a tab, then 73 do not", {"ABC\t", Letters(73)}, "ABC\t\r\n" + Letters(73)},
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
    {
      SCOPED_TRACE("a sink that lends no room");
      MemoryByteSink sink;
      StreamConsole console(sink);
      // Read back without ending the console: with this sink the bytes arrive as they are printed.
      // The buffered runs below must give the same bytes, since a text may be written straight
      // into lent room or take another way when there is too little.
      for (const std::string& text : c.texts) console.PrintText(text, false);
      EXPECT_EQ(sink.Bytes(), c.bytes);
    }
    // Through a buffer that lends its room for every text, and one too small
    // for most of them.
    for (const std::size_t capacity : {std::size_t{65536}, std::size_t{8}}) {
      SCOPED_TRACE("a buffer of " + std::to_string(capacity));
      OnStream r(capacity);
      for (const std::string& text : c.texts) r.console.PrintText(text, false);
      EXPECT_EQ(r.Sent(), c.bytes);
    }
  }
}

// The buffered output goes to the host before the report bypasses the console
// and at the end, and not before.
TEST(StreamConsole, SentBeforeTheBypassAndAtTheEnd) {
  OnStream r;
  r.console.PrintText("ab", false);
  EXPECT_TRUE(r.writes.empty());
  r.console.PrepareForBypass();
  EXPECT_EQ(r.writes, (std::vector<std::string>{"ab"}));
  // Nothing is pending at this point, so no write is added, not even an empty one. The text that
  // follows is buffered again until the end.
  r.console.KeepShown();
  r.console.PrintText("cd", true);
  EXPECT_EQ(r.writes, (std::vector<std::string>{"ab"}));
  r.console.EndConsole();
  EXPECT_EQ(r.writes, (std::vector<std::string>{"ab", "cd\r\n"}));
}

// After the report, the cursor follows each CR LF, never below row 24.
TEST(StreamConsole, BypassLineEnds) {
  struct Case {
    int row, column;
    std::string bytes;
    CellPosition after;
  };
  // Only a CR directly followed by LF moves the cursor. "\r\r\n\n\r\n" holds two such pairs among
  // a lone CR and a lone LF, so row 10 becomes 12. Text after the last pair does not move the
  // column, and bytes without a pair leave the cursor alone.
  for (const Case& c : {Case{10, 5, "\r\n", {11, 1}}, Case{23, 80, "\r\n", {24, 1}}, Case{24, 3, "\r\n", {24, 1}},
                        Case{25, 3, "\r\n", {24, 1}}, Case{10, 5, "report\r\nHit any key", {11, 1}},
                        Case{10, 5, "\r\r\n\n\r\n", {12, 1}}, Case{10, 5, "no line end", {10, 5}}}) {
    SCOPED_TRACE("from (" + std::to_string(c.row) + ", " + std::to_string(c.column) + ")");
    OnStream r;
    r.console.MoveCursor(c.row, c.column);
    r.console.PrepareForBypass();
    r.console.NoteBypassed(c.bytes);
    EXPECT_EQ(CursorOf(r.console), c.after);
    EXPECT_EQ(r.Sent(), "") << "the bypassed bytes are not the console's to send";
  }
}

// --- Both routes. ---

TEST(Console, MoveCursorLimitsAndTheFailuresCallSite) {
  struct Case {
    int row, column, code;
  };
  // Rows 1 to 25 and columns 1 to 80 are accepted, and code 0 stands for no error. Column 81 can
  // be reached by filling a row but not by asking for it.
  const std::vector<Case> cases = {{25, 1, 0},  {1, 80, 0},  {25, 80, 0}, {1, 1, 0},     {26, 1, 5},
                                   {0, 1, 5},   {1, 0, 5},   {1, 81, 5},  {-1, 5, 5},    {5, -1, 5},
                                   {256, 1, 5}, {1, 256, 5}, {0, 0, 5},   {-32768, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("MoveCursor(" + std::to_string(c.row) + ", " + std::to_string(c.column) + ")");
    // A refused move must leave the cursor where the move before it put it, with neither
    // coordinate taken over.
    const CellPosition expected = c.code == 0 ? CellPosition{c.row, c.column} : CellPosition{10, 5};
    const auto check = [&c, &expected](auto& console) {
      console.MoveCursor(10, 5);
      // Noted just before the call under test, because the error takes its location from the call
      // site noted last.
      NoteCall(CallSite::kDeletedMove);
      const std::optional<RunError> raised = Raised([&] { console.MoveCursor(c.row, c.column); });
      EXPECT_EQ(raised ? CodeNumber(raised->code) : 0, c.code);
      if (raised) {
        EXPECT_EQ(raised->location.offset, static_cast<std::uint16_t>(CallSite::kDeletedMove));
      }
      EXPECT_EQ(CursorOf(console), expected);
    };
    {
      SCOPED_TRACE("on the display");
      OnGrid s;
      check(s.console);
    }
    {
      SCOPED_TRACE("on standard output");
      OnStream r;
      check(r.console);
    }
  }
  // The noted call site outlives this test, so it is set back to keep it out of errors raised by
  // later ones.
  NoteCall(CallSite::kNone);
}

// A count printed again and again, as the count of lines left out is, shows
// on both routes what the text of each value printed on its own shows: the
// digits carried over when it rises by one, its length growing at a carry
// out of the first digit, the exponent form from 10,000,000 on, and values
// that do not rise by one.
TEST(Console, ACountShowsTheTextOfEachValue) {
  std::vector<float> values;
  // Each start is followed by the next three values: 1098 carries into the hundreds, 9997 grows to
  // five digits at 10000, and 9999997 reaches 10000000, where the exponent form begins. All of
  // these are whole numbers a float holds exactly.
  for (float v : {1020.0f, 1098.0f, 9997.0f, 99998.0f, 999997.0f, 9999997.0f}) {
    for (int step = 0; step < 4; ++step) values.push_back(v + static_cast<float>(step));
  }
  // Cases where adding one to the digits shown would go wrong: repeats, a fall, negative values
  // whose digits go down as the value rises, and fractions. A float cannot hold 16777217, so
  // 16777216 plus one gives 16777216 again, and a repeat of it could pass for a rise.
  for (float v : {10000001.0f, 1500.0f, 1500.0f, 1499.0f, -2000.0f, -1999.0f, -1998.0f, 2000.5f, 2001.5f, 123456.0f,
                  16777216.0f, 16777216.0f, -0.0f, 3000.0f, 3001.0f}) {
    values.push_back(v);
  }
  {
    SCOPED_TRACE("on the display");
    // Neither screen is cleared between values, so cells left over from a longer number have to
    // match too. Row 7 is compared as well because there are 14 cells from column 67 on, and a
    // text that did not fit would move there.
    OnGrid s;
    OnGrid expected;
    for (const float value : values) {
      SCOPED_TRACE(NumberText(value));
      s.console.MoveCursor(6, 67);
      s.console.PrintNumber(value);
      expected.console.MoveCursor(6, 67);
      expected.console.PrintText(NumberText(value) + " ", false);
      EXPECT_EQ(CursorOf(s.console), CursorOf(expected.console));
      EXPECT_EQ(s.ShownRow(6), expected.ShownRow(6));
      EXPECT_EQ(s.ShownRow(7), expected.ShownRow(7));
    }
  }
  {
    SCOPED_TRACE("on standard output");
    OnStream r;
    OnStream expected;
    for (const float value : values) {
      // Placing the cursor sends nothing, so the numbers follow one another in the output and the
      // fit rule puts in line ends as the column fills. Comparing the whole output at the end
      // therefore checks the column count as well as the digits.
      r.console.MoveCursor(6, 67);
      r.console.PrintNumber(value);
      expected.console.MoveCursor(6, 67);
      expected.console.PrintText(NumberText(value) + " ", false);
    }
    EXPECT_EQ(r.Sent(), expected.Sent());
  }
}

// Texts are scanned for control bytes several bytes at a time; wherever a
// control byte stands, printing the text whole must give what printing it
// byte by byte gives (the texts stay short of the row's end, where a lone
// control byte would first get a line end of its own).
TEST(Console, ControlBytesAreFoundAtEveryPlaceInALongText) {
  // The length is given because of the zero byte inside. Besides bytes that act, the list has some
  // that are plain characters, such as 0x1b, 0x7f and those above it, so a scan that stops where
  // it should not has to give the same result too.
  const std::string bytes("\t\n\r\v\f\x1c\x1f\x00\x1b\a\x7f\x80\xa0\xff ", 15);
  for (const char byte : bytes) {
    // 24 places cover three groups of 8 bytes, with at least 16 letters after the byte under test,
    // so it is met at each position of a group and in more than one group.
    for (std::size_t offset = 0; offset < 24; ++offset) {
      std::string text = Letters(40);
      text[offset] = byte;
      SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(byte)) + " at " + std::to_string(offset));
      // Where the next text starts tells the column apart on both routes.
      const auto print = [&text](Console& whole, Console& single) {
        whole.MoveCursor(10, 1);
        single.MoveCursor(10, 1);
        whole.PrintText(text, false);
        // Each byte is a text of its own and goes through the fit rule separately. That makes no
        // difference here, as the furthest column reached is 48, by a tab at offset 0: column 9
        // plus the 39 letters left.
        for (const char b : text) single.PrintText(std::string_view(&b, 1), false);
        // 45 bytes fit only up to column 36. After 40 plain letters the column is 41 and they
        // start a new row, but with a line feed at offset 10 only 29 letters follow it, the column
        // is 30 and they stay on that row. A wrong column thus changes the output.
        whole.PrintText(Letters(45), false);
        single.PrintText(Letters(45), false);
      };
      {
        OnGrid whole;
        OnGrid single;
        print(whole.console, single.console);
        EXPECT_EQ(whole.Shown(), single.Shown()) << "display";
        EXPECT_EQ(CursorOf(whole.console), CursorOf(single.console)) << "display";
        EXPECT_EQ(whole.display.Bells(), single.display.Bells()) << "display";
      }
      {
        OnStream whole;
        OnStream single;
        print(whole.console, single.console);
        EXPECT_EQ(whole.Sent(), single.Sent()) << "redirected";
      }
    }
  }
}

}  // namespace
}  // namespace bw
