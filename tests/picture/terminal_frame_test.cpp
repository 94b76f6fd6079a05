#include "picture/terminal_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "picture/cell_grid.h"
#include "picture/cp437.h"
#include "support/vt_screen.h"

namespace bw::picture {
namespace {

// Escape sequences written out readably for failure messages.
std::string Visible(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\033') {
      text += "\\e";
    } else if (c == '\a') {
      text += "\\a";
    } else {
      text += c;
    }
  }
  return text;
}

// The bytes one presentation of `grid` sends.
std::string RenderOf(TerminalFrame& frame, const CellGrid& grid, CellPosition cursor = {1, 1},
                     CursorMode mode = CursorMode::kHidden) {
  std::string out;
  frame.Render(grid, cursor, mode, out);
  return out;
}

void Write(CellGrid& grid, int row, int column, const std::string& text) {
  grid.Write(row, column, text.data(), text.size());
}

// The first `columns` cells of a grid's row as a terminal shows them.
std::string Glyphs(const CellGrid& grid, int row, int columns) {
  std::string text;
  for (int column = 1; column <= columns; ++column) text += Cp437Glyph(grid.At(row, column));
  return text;
}

// A cleared grid presented once on an 80 by 25 terminal, the cursor hidden:
// the state after a status screen's first frame.
struct Cleared {
  Cleared() {
    grid.Clear();
    EXPECT_EQ(Visible(RenderOf(frame, grid)), Visible("\033[?25l\033[H\033[2J"));
  }
  std::string Render() { return RenderOf(frame, grid); }

  CellGrid grid;
  TerminalFrame frame{25, 80};
};

// A frame and the terminal it feeds, which showed `fill` in every cell before
// the program.
struct OnTerminal {
  OnTerminal(int rows, int columns, std::string fill = ".")
      : frame(rows, columns), screen(rows, columns, std::move(fill)) {}
  std::string Present(CellPosition cursor = {1, 1}, CursorMode mode = CursorMode::kHidden) {
    const std::string out = RenderOf(frame, grid, cursor, mode);
    screen.Feed(out);
    return out;
  }

  CellGrid grid;
  TerminalFrame frame;
  testing::VtScreen screen;
};

TEST(TerminalFrame, FirstFrameHidesTheCursorErasesAndDrawsOnlyWhatIsNotBlank) {
  CellGrid grid;
  TerminalFrame frame(25, 80);
  grid.Clear();
  Write(grid, 3, 30, "Brindlewheat v1.0");
  Write(grid, 4, 20, "credit");
  Write(grid, 6, 2, "Action: ");
  Write(grid, 6, 30, "Line Length: ");
  EXPECT_EQ(Visible(RenderOf(frame, grid)),
            Visible("\033[?25l\033[H\033[2J\033[3;30HBrindlewheat v1.0\033[4;20Hcredit\033[6;2HAction:"
                    "\033[21CLine Length:"))
      << "the labels' trailing blanks are on the erased terminal already";
}

TEST(TerminalFrame, SendsNothingWhenNothingChanged) {
  Cleared c;
  Write(c.grid, 6, 10, "Reading");
  EXPECT_EQ(Visible(c.Render()), Visible("\033[6;10HReading"));
  EXPECT_EQ(c.Render(), "") << "an unchanged frame";
  Write(c.grid, 6, 10, "Reading");
  c.grid.Blank(20, 1, 80);
  EXPECT_EQ(c.Render(), "") << "the same bytes again";
  Write(c.grid, 6, 10, "Writing");
  Write(c.grid, 6, 10, "Reading");
  EXPECT_EQ(c.Render(), "") << "changed and changed back before the frame";
}

struct StepCase {
  const char* name;
  std::function<void(CellGrid&)> steps;
  std::string expected;
};

// Each case starts from a cleared terminal with "Reading" on row 6 at column
// 10 and "abcdefghij" on row 8, and the terminal's cursor just after "abcdefghij".
TEST(TerminalFrame, SendsOnlyTheChangedCellsWithTheShortestMoves) {
  const StepCase cases[] = {
      {"a field's changed letters only", [](CellGrid& g) { Write(g, 6, 10, "Writing"); }, "\033[6;10HWrit"},
      {"an unchanged cell between two changes is written again", [](CellGrid& g) { Write(g, 8, 1, "XbYdefghij"); },
       "\033[8HXbY"},
      {"a long unchanged gap is stepped over", [](CellGrid& g) { Write(g, 8, 1, "XbcdefghiY"); }, "\033[8HX\033[8CY"},
      {"a step right on the same row", [](CellGrid& g) { Write(g, 8, 20, "Z"); }, "\033[9CZ"},
      {"a step left on the same row", [](CellGrid& g) { Write(g, 8, 3, "Z"); }, "\033[8DZ"},
      {"a step down in the same column", [](CellGrid& g) { Write(g, 10, 11, "Z"); }, "\033[2BZ"},
      {"a step up in the same column", [](CellGrid& g) { Write(g, 7, 11, "Z"); }, "\033[AZ"},
      {"a position elsewhere", [](CellGrid& g) { Write(g, 15, 40, "Z"); }, "\033[15;40HZ"},
      {"writing over the cursor's cell", [](CellGrid& g) { Write(g, 8, 11, "Z"); }, "Z"},
      {"blanks to the end of a row are erased", [](CellGrid& g) { Write(g, 8, 1, std::string(80, ' ')); },
       "\033[8H\033[K"},
      {"a blank tail after kept text is erased", [](CellGrid& g) { Write(g, 8, 4, std::string(77, ' ')); },
       "\033[7D\033[K"},
      {"one blank is cheaper written than erased", [](CellGrid& g) { Write(g, 8, 10, " "); }, "\033[D "},
      {"the last column leaves the cursor unknown",
       [](CellGrid& g) {
         Write(g, 8, 80, "E");
         Write(g, 9, 1, "F");
       },
       "\033[69CE\033[9HF"},
      {"bytes shown as the PC shows them",
       [](CellGrid& g) { Write(g, 8, 11, std::string("\x00\x01\x1a\x7f\xdb\xff", 6)); }, " ☺→⌂█\xC2\xA0"},
  };
  for (const StepCase& c : cases) {
    Cleared on;
    Write(on.grid, 6, 10, "Reading");
    Write(on.grid, 8, 1, "abcdefghij");
    on.Render();
    c.steps(on.grid);
    EXPECT_EQ(Visible(on.Render()), Visible(c.expected)) << c.name;
  }
}

// The terminal's content is not known at start: a cell the grid does not
// know is never painted over, whatever happens to the cells around it.
TEST(TerminalFrame, CellsTheGridDoesNotKnowAreNeverSent) {
  OnTerminal t(25, 80);
  Write(t.grid, 12, 7, "x");
  EXPECT_EQ(Visible(t.Present()), Visible("\033[?25l\033[12;7Hx"));
  t.grid.Blank(3, 1, 80);
  EXPECT_EQ(Visible(t.Present()), Visible("\033[3H\033[K"));
  EXPECT_EQ(t.screen.Error(), "");
  for (int row = 1; row <= 25; ++row) {
    std::string want(80, row == 3 ? ' ' : '.');
    if (row == 12) want[6] = 'x';
    EXPECT_EQ(t.screen.Row(row), want) << "row " << row;
  }
  // A scroll moves what is unknown with the cells: the rows that were never
  // set stay as the terminal showed them.
  t.grid.ScrollUp(1, 24);
  t.Present();
  EXPECT_EQ(t.screen.Error(), "");
  EXPECT_EQ(t.screen.Row(2), std::string(80, ' ')) << "the blanked row, moved up";
  EXPECT_EQ(t.screen.Row(11), std::string(6, '.') + "x" + std::string(73, '.'));
  EXPECT_EQ(t.screen.Row(24), std::string(80, ' ')) << "the row the scroll blanks";
  for (const int row : {1, 4, 10, 13, 23, 25}) EXPECT_EQ(t.screen.Row(row), std::string(80, '.')) << "row " << row;
}

// An unknown cell between two painted ones is still unknown on the terminal:
// when the grid sets it later it is painted, whatever byte it holds (a NUL,
// shown blank, too).
TEST(TerminalFrame, ACellTheGridLearnsLaterIsPaintedWhateverItHolds) {
  OnTerminal t(25, 80);
  Write(t.grid, 5, 1, "a");
  Write(t.grid, 5, 3, "b");
  t.Present();
  EXPECT_EQ(t.screen.Row(5), "a.b" + std::string(77, '.'));
  for (const char byte : {'\0', 'c'}) {
    SCOPED_TRACE(static_cast<int>(byte));
    t.grid.Write(5, 2, &byte, 1);
    t.Present();
    EXPECT_EQ(t.screen.Error(), "");
    EXPECT_EQ(t.screen.Row(5),
              "a" + std::string(Cp437Glyph(static_cast<unsigned char>(byte))) + "b" + std::string(77, '.'));
  }
}

// A scroll of the grid's rows 1 to 24 is shown as the cells it changed; the
// terminal is left with no scrolling region of its own.
TEST(TerminalFrame, AScrolledGridIsShownRowForRow) {
  OnTerminal t(25, 80);
  t.grid.Clear();
  for (int row = 1; row <= 24; ++row) Write(t.grid, row, 1, "row " + std::to_string(row) + " of the region");
  Write(t.grid, 25, 1, "row 25 stays");
  t.Present();
  for (const int scrolls : {1, 3}) {
    for (int i = 0; i < scrolls; ++i) t.grid.ScrollUp(1, 24);
    Write(t.grid, 24, 1, "new after " + std::to_string(scrolls));
    t.Present();
    EXPECT_EQ(t.screen.Error(), "");
    EXPECT_TRUE(t.screen.RegionIsWholeScreen());
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.screen.Row(row), Glyphs(t.grid, row, 80)) << "row " << row;
  }
  EXPECT_EQ(t.screen.Row(1).rfind("row 5 of the region", 0), 0u) << t.screen.Row(1);
  EXPECT_EQ(t.screen.Row(25).rfind("row 25 stays", 0), 0u) << t.screen.Row(25);
}

TEST(TerminalFrame, ScrollingABlankRegionSendsNothing) {
  Cleared c;
  Write(c.grid, 25, 1, "bottom");
  c.Render();
  c.grid.ScrollUp(1, 24);
  c.grid.ScrollUp(1, 24);
  EXPECT_EQ(c.Render(), "") << "scrolling blanks changes no cell";
}

TEST(TerminalFrame, HidesTheCursorFirstAndShowsItLastAtItsPlace) {
  CellGrid grid;
  TerminalFrame frame(25, 80);
  Write(grid, 15, 1, " 0  lines read and  0  lines deleted.");
  const std::string first = RenderOf(frame, grid);
  EXPECT_EQ(first.rfind("\033[?25l", 0), 0u) << Visible(first);
  EXPECT_EQ(Visible(RenderOf(frame, grid, {16, 1}, CursorMode::kShown)), Visible("\033[16H\033[?25h"));
  EXPECT_EQ(RenderOf(frame, grid, {16, 1}, CursorMode::kShown), "");

  CellGrid fullGrid;
  TerminalFrame full(25, 80);
  Write(fullGrid, 24, 1, std::string(80, 'x'));
  EXPECT_EQ(Visible(RenderOf(full, fullGrid)), Visible("\033[?25l\033[24H" + std::string(80, 'x')));
  EXPECT_EQ(Visible(RenderOf(full, fullGrid, {24, 81}, CursorMode::kShown)), Visible("\033[24;80H\033[?25h"))
      << "a full row's cursor is shown in its last column, placed in full after the terminal's wrap";
}

// Before bytes that bypass the frame (the report), the cursor is left where
// they go, still hidden. Taken as shown, they are kept: nothing is sent for
// them, and a repaint paints them again.
TEST(TerminalFrame, BypassingBytesAreTakenAsShownAndKeptByARepaint) {
  OnTerminal t(25, 80);
  t.screen.AcceptLineEnds();
  t.grid.Clear();
  Write(t.grid, 6, 10, "Reading");
  EXPECT_EQ(Visible(t.Present({7, 1}, CursorMode::kPlaced)), Visible("\033[?25l\033[H\033[2J\033[6;10HReading\033[7H"))
      << "the cells, then the cursor where the report goes";
  EXPECT_FALSE(t.screen.CursorVisible());
  const std::string report = "Illegal function call in module BRNDLW1  at address 1234:0168";
  t.screen.Feed("\r\n" + report + "\r\n");
  Write(t.grid, 8, 1, report);
  t.frame.TakeAsShown(t.grid);
  t.frame.Bell();
  EXPECT_EQ(Visible(t.Present({9, 1}, CursorMode::kShown)), Visible("\a\033[9H\033[?25h"))
      << "the report moved the terminal's cursor, so the place is given in full";
  EXPECT_EQ(t.screen.Row(8), report + std::string(80 - report.size(), ' '));
  // The shell wrote over the screen while the program was stopped.
  t.screen.Feed("\033[8H$ fg\033[K\r\n");
  t.frame.Forget();
  t.Present({9, 1}, CursorMode::kShown);
  EXPECT_EQ(t.screen.Error(), "");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.screen.Row(row), Glyphs(t.grid, row, 80)) << "row " << row;
  EXPECT_EQ(t.screen.CursorRow(), 9);
  EXPECT_EQ(t.screen.CursorColumn(), 1);
  EXPECT_TRUE(t.screen.CursorVisible());
}

// After Forget nothing the terminal shows is trusted: the next frame erases it
// and paints every known cell, an unchanged grid too, and hides the cursor
// again; unknown cells are left erased.
TEST(TerminalFrame, ForgetRepaintsEverythingKnown) {
  struct Case {
    const char* name;
    bool cleared;
  };
  for (const Case& c : {Case{"a cleared grid", true}, Case{"a grid of a few known cells", false}}) {
    SCOPED_TRACE(c.name);
    OnTerminal t(25, 80);
    if (c.cleared) t.grid.Clear();
    Write(t.grid, 3, 30, "Brindlewheat v1.0");
    Write(t.grid, 6, 2, "Action: Reading");
    Write(t.grid, 24, 1, std::string(80, '#'));
    t.Present();
    EXPECT_EQ(t.Present(), "");
    t.screen.Feed("\033[3;1Hsomething the shell wrote\033[6;40Hmore of it\033[20Hand here\033[?25h");
    t.frame.Forget();
    EXPECT_NE(t.Present(), "") << "an unchanged grid is painted anew";
    EXPECT_EQ(t.screen.Error(), "");
    for (int row = 1; row <= 25; ++row) {
      std::string want;
      for (int column = 1; column <= 80; ++column) {
        want += t.grid.Known(row, column) ? std::string(Cp437Glyph(t.grid.At(row, column))) : " ";
      }
      EXPECT_EQ(t.screen.Row(row), want) << "row " << row;
    }
    EXPECT_FALSE(t.screen.CursorVisible()) << "the cursor the shell showed is hidden again";
    EXPECT_EQ(t.Present(), "") << "and then taken as shown";
  }
}

// A clearing of the grid clears the whole terminal, also where it is larger
// than the grid, when that is shorter than drawing the blanks.
TEST(TerminalFrame, AClearingErases) {
  OnTerminal t(40, 120);
  t.grid.Clear();
  for (int row = 1; row <= 25; ++row) Write(t.grid, row, 1, std::string(80, static_cast<char>('A' + row - 1)));
  t.Present();
  EXPECT_EQ(t.screen.Row(30), std::string(120, ' ')) << "the first clearing erases beyond the grid";
  t.screen.Feed("\033[30;90Hbeyond");
  t.grid.Clear();
  Write(t.grid, 3, 30, "Brindlewheat v1.0");
  const std::string out = t.Present();
  EXPECT_EQ(t.screen.Error(), "");
  for (int row = 1; row <= 40; ++row) {
    std::string want(120, ' ');
    if (row == 3) want.replace(29, 17, "Brindlewheat v1.0");
    EXPECT_EQ(t.screen.Row(row), want) << "row " << row;
  }
  EXPECT_LT(out.size(), 80u) << "an erase rather than 2,000 blanks: " << Visible(out);
}

TEST(TerminalFrame, RingsOnceForTheBellsOfOneFrame) {
  OnTerminal t(25, 80);
  t.grid.Clear();
  t.Present();
  t.frame.Bell();
  t.frame.Bell();
  EXPECT_EQ(t.Present(), "\a");
  EXPECT_EQ(t.screen.Bells(), 1);
  EXPECT_EQ(t.Present(), "");
  EXPECT_EQ(t.screen.Bells(), 1);
}

// A window smaller than the grid shows its top-left corner, and nothing is
// placed beyond the window; one larger shows the grid in its top-left corner.
TEST(TerminalFrame, ClipsToTheWindow) {
  struct Case {
    int rows;
    int columns;
  };
  for (const Case& c : {Case{20, 60}, Case{10, 40}, Case{25, 80}, Case{40, 120}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    OnTerminal t(c.rows, c.columns);
    t.grid.Clear();
    for (int row = 1; row <= 25; ++row) Write(t.grid, row, 1, std::string(80, static_cast<char>('A' + row - 1)));
    t.Present({24, 80}, CursorMode::kShown);
    EXPECT_EQ(t.screen.Error(), "");
    EXPECT_EQ(t.screen.Beyond(), "");
    const int rows = std::min(c.rows, 25);
    const int columns = std::min(c.columns, 80);
    for (int row = 1; row <= c.rows; ++row) {
      std::string want = row <= 25 ? Glyphs(t.grid, row, columns) : "";
      want.resize(static_cast<std::size_t>(c.columns), ' ');
      EXPECT_EQ(t.screen.Row(row), want) << "row " << row;
    }
    EXPECT_EQ(t.screen.CursorRow(), std::min(24, rows));
    EXPECT_EQ(t.screen.CursorColumn(), columns);
    // A change the window cannot show sends nothing.
    Write(t.grid, 25, 80, "z");
    if (c.rows < 25 || c.columns < 80) {
      EXPECT_EQ(Visible(t.Present({24, 80}, CursorMode::kShown)), "");
    } else {
      EXPECT_EQ(Visible(t.Present({24, 80}, CursorMode::kShown)), Visible("\033[Bz\033[24;80H"));
    }
  }
}

// The status screen redrawn in full 1000 times while one count goes up: what
// is sent must follow the cells that change, not the cells written.
TEST(TerminalFrame, BytesSentFollowTheChangesNotTheWrites) {
  Cleared c;
  std::vector<std::string> rows(25);
  for (int r = 0; r < 25; ++r) rows[r] = std::string(80, static_cast<char>('A' + r));
  std::size_t total = 0;
  std::size_t changedCells = 0;
  std::string previous;
  for (int i = 0; i < 1000; ++i) {
    const std::string count = " " + std::to_string(i) + " ";
    rows[5].replace(42, count.size(), count);
    for (int r = 0; r < 25; ++r) Write(c.grid, r + 1, 1, rows[r]);
    const std::string out = c.Render();
    if (i > 0) {
      std::size_t changed = 0;
      for (std::size_t k = 0; k < count.size(); ++k) changed += k >= previous.size() || previous[k] != count[k];
      // A move of at most 8 bytes, then the changed cells and the few
      // unchanged ones between them.
      EXPECT_LE(out.size(), 8 + count.size()) << "frame " << i << ": " << Visible(out);
      total += out.size();
      changedCells += changed;
    }
    previous = count;
  }
  std::printf(
      "1000 full redraws with one count changing: %zu bytes after the first frame, %.2f bytes a frame, %zu cells "
      "changed\n",
      total, total / 999.0, changedCells);
  EXPECT_LT(total, 999u * 10);
}

// Replays random changes of the grid on windows of random sizes, with now and
// then a repaint after the shell wrote over the terminal, and checks after
// every frame that a terminal fed the bytes shows exactly the grid's known
// cells that fit (an unknown cell keeps what the terminal showed), nothing
// beyond the grid but blanks or what was there before, the cursor as asked,
// at most one bell, and that no raw control byte was sent.
TEST(TerminalFrame, ATerminalFedTheFramesShowsExactlyTheGrid) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int rows = seed % 3 == 0 ? 25 : pick(2, 30);
    const int columns = seed % 3 == 0 ? 80 : pick(1, 100);
    const int shownRows = std::min(rows, 25);
    const int shownColumns = std::min(columns, 80);
    const std::string before = "¤";
    // What the terminal must show in the part of the grid that fits.
    std::vector<std::string> model(static_cast<std::size_t>(shownRows * shownColumns), before);
    auto cell = [&](int r, int c) -> std::string& {
      return model[static_cast<std::size_t>((r - 1) * shownColumns + c - 1)];
    };
    testing::VtScreen screen(rows, columns, before);
    TerminalFrame frame(rows, columns);
    CellGrid grid;
    // Some runs never clear the whole grid, so that what the terminal showed
    // before stays about between the program's cells.
    const bool clears = seed % 4 != 1;
    bool rang = false;
    bool forgotten = false;
    for (int step = 0; step < 400; ++step) {
      const int kind = pick(0, 99);
      if (kind < 50) {
        const int row = pick(1, 25);
        const int column = pick(1, 80);
        const int size = pick(0, 80 - column + 1);
        std::string text;
        for (int k = 0; k < size; ++k) {
          const int sort = pick(0, 9);
          text += static_cast<char>(sort < 6 ? pick('a', 'e') : sort < 8 ? ' ' : pick(0, 255));
        }
        Write(grid, row, column, text);
      } else if (kind < 58) {
        if (clears && pick(0, 2) == 0) {
          grid.Clear();
        } else {
          const int row = pick(1, 25);
          const int column = pick(1, 80);
          grid.Blank(row, column, static_cast<std::size_t>(pick(0, 80 - column + 1)));
        }
      } else if (kind < 75) {
        const bool region = pick(0, 3) != 0;
        const int first = region ? 1 : pick(1, 25);
        const int last = region ? 24 : pick(first, 25);
        grid.ScrollUp(first, last);
      } else if (kind < 77) {
        frame.Bell();
        rang = true;
      } else if (kind < 79) {
        // The shell wrote over the terminal meanwhile.
        screen.Feed("\033[" + std::to_string(pick(1, rows)) + ";" + std::to_string(pick(1, columns)) + "H$");
        frame.Forget();
        forgotten = true;
      } else {
        const CellPosition cursor{pick(1, 25), pick(1, 81)};
        const CursorMode mode = kind < 90 ? CursorMode::kHidden : kind < 96 ? CursorMode::kPlaced : CursorMode::kShown;
        std::string out;
        frame.Render(grid, cursor, mode, out);
        const int bellsBefore = screen.Bells();
        screen.Feed(out);
        if (forgotten) std::fill(model.begin(), model.end(), std::string(" "));
        for (int r = 1; r <= shownRows; ++r) {
          for (int c = 1; c <= shownColumns; ++c) {
            if (grid.Known(r, c)) cell(r, c) = std::string(Cp437Glyph(grid.At(r, c)));
          }
        }
        const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " on " +
                                  std::to_string(columns) + "x" + std::to_string(rows);
        ASSERT_EQ(screen.Error(), "") << where << ": " << Visible(out);
        ASSERT_EQ(screen.Beyond(), "") << where << ": " << Visible(out);
        ASSERT_TRUE(screen.RegionIsWholeScreen()) << where;
        ASSERT_EQ(screen.Bells() - bellsBefore, rang ? 1 : 0) << where;
        for (int r = 1; r <= shownRows; ++r) {
          std::string expected;
          for (int c = 1; c <= shownColumns; ++c) expected += cell(r, c);
          std::string shown;
          for (int c = 1; c <= shownColumns; ++c) shown += screen.Cell(r, c);
          ASSERT_EQ(shown, expected) << where << " row " << r << " after " << Visible(out);
        }
        for (int r = 1; r <= rows; ++r) {
          for (int c = r <= shownRows ? shownColumns + 1 : 1; c <= columns; ++c) {
            ASSERT_TRUE(screen.Cell(r, c) == before || screen.Cell(r, c) == " ")
                << where << ": beyond the grid at row " << r << ", column " << c << ": " << screen.Cell(r, c);
          }
        }
        ASSERT_EQ(screen.CursorVisible(), mode == CursorMode::kShown) << where;
        if (mode != CursorMode::kHidden) {
          ASSERT_EQ(screen.CursorRow(), std::min(cursor.row, shownRows)) << where;
          ASSERT_EQ(screen.CursorColumn(), std::min(cursor.column, shownColumns)) << where;
        }
        std::string again;
        frame.Render(grid, cursor, mode, again);
        ASSERT_EQ(Visible(again), "") << where << ": a second frame with nothing new";
        rang = false;
        forgotten = false;
      }
    }
  }
}

}  // namespace
}  // namespace bw::picture
