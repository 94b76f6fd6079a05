#include "display/terminal_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture/cell_grid.h"
#include "picture/cp437.h"
#include "support/vt_screen.h"

namespace bw::platform {
namespace {

using picture::CellGrid;
using picture::CellPosition;
using picture::Cp437Glyph;
using picture::CursorMode;
using picture::WindowSize;

// Row `row` of the 80 by 25 screen when every row holds its own letter.
std::string Lettered(int row) { return std::string(80, static_cast<char>('A' + row - 1)); }

void Write(CellGrid& grid, int row, int column, const std::string& text) {
  grid.Write(row, column, text.data(), text.size());
}

CellGrid LetteredGrid() {
  CellGrid grid;
  grid.Clear();
  for (int row = 1; row <= 25; ++row) Write(grid, row, 1, Lettered(row));
  return grid;
}

// The grid of a status screen: the labels of row 6 end at column 65 (the
// last cell of "Found: " is a blank), and a line was drawn on row 16.
CellGrid LabelGrid() {
  CellGrid grid;
  grid.Clear();
  Write(grid, 6, 60, "Found: ");
  Write(grid, 16, 1, "x");
  return grid;
}

// A terminal presenter whose bytes go to a model of the terminal. A change of
// size makes a terminal of the new size whose cells show what a terminal
// shows after reflowing its old content ('~'); a continue leaves the
// terminal as the shell left it.
struct OnTerminal {
  explicit OnTerminal(WindowSize window)
      : size(window),
        screen(std::make_unique<testing::VtScreen>(window.rows, window.columns, ".")),
        presenter(
            window,
            [this](const char* bytes, std::size_t count) {
              sent.append(bytes, count);
              screen->Feed(std::string_view(bytes, count));
            },
            [this] {
              std::optional<WindowSize> next = resize;
              resize.reset();
              return next;
            },
            [this] {
              const bool now = continued;
              continued = false;
              return now;
            }) {}

  void Resize(WindowSize window) {
    resize = window;
    if (window == size) return;
    size = window;
    screen = std::make_unique<testing::VtScreen>(window.rows, window.columns, "~");
  }
  // Presents `grid` and gives what was sent for it.
  std::string Present(const CellGrid& grid, CellPosition cursor = {1, 1}, CursorMode mode = CursorMode::kHidden) {
    sent.clear();
    presenter.Present(grid, cursor, mode);
    return sent;
  }
  // What the terminal shows of row `row`.
  std::string Row(int row) const { return screen->Row(row); }

  WindowSize size;
  std::unique_ptr<testing::VtScreen> screen;
  std::string sent;
  std::optional<WindowSize> resize;
  bool continued = false;
  TerminalPresenter presenter;
};

// What a terminal of `window` must show of `grid`: its top-left corner, and
// blanks around it on a larger one.
void ExpectCorner(const OnTerminal& t, const CellGrid& grid) {
  EXPECT_EQ(t.screen->Error(), "");
  EXPECT_EQ(t.screen->Beyond(), "") << "nothing is placed beyond the window";
  for (int row = 1; row <= t.size.rows; ++row) {
    std::string want;
    for (int column = 1; column <= t.size.columns; ++column) {
      want += row <= 25 && column <= 80 ? std::string(Cp437Glyph(grid.At(row, column))) : " ";
    }
    EXPECT_EQ(t.Row(row), want) << "row " << row;
  }
}

// The grid on terminals smaller and larger than it: what fits is there, cell
// for cell, and nothing else is drawn.
TEST(TerminalPresenter, ClipsTheGridToTheWindow) {
  for (const WindowSize window : {WindowSize{20, 60}, WindowSize{40, 120}, WindowSize{25, 80}}) {
    SCOPED_TRACE(std::to_string(window.columns) + "x" + std::to_string(window.rows));
    OnTerminal t(window);
    const CellGrid grid = LetteredGrid();
    t.Present(grid, {16, 1}, CursorMode::kShown);
    ExpectCorner(t, grid);
    EXPECT_TRUE(t.screen->CursorVisible());
    EXPECT_EQ(t.screen->CursorRow(), std::min(16, window.rows));
    EXPECT_EQ(t.screen->CursorColumn(), 1);
  }
}

TEST(TerminalPresenter, SendsNothingBeforeTheFirstPresentationNorWhenNothingDiffers) {
  OnTerminal t({25, 80});
  EXPECT_EQ(t.sent, "");
  CellGrid grid = LetteredGrid();
  EXPECT_NE(t.Present(grid), "");
  EXPECT_EQ(t.Present(grid), "");
  Write(grid, 6, 43, "12 ");
  EXPECT_EQ(t.Present(grid), "\033[6;43H12 ");
}

// A terminal whose size changed shows its old content reflowed: the next
// presentation paints the screen whole for the new size, the cursor kept
// hidden. The same size again is no change.
TEST(TerminalPresenter, ASizeChangePaintsTheScreenAnew) {
  OnTerminal t({25, 80});
  const CellGrid grid = LetteredGrid();
  t.Present(grid);
  for (const WindowSize window : {WindowSize{20, 60}, WindowSize{40, 120}, WindowSize{25, 80}}) {
    SCOPED_TRACE(std::to_string(window.columns) + "x" + std::to_string(window.rows));
    t.Resize(window);
    EXPECT_NE(t.Present(grid), "") << "an unchanged grid is painted anew";
    ExpectCorner(t, grid);
    EXPECT_FALSE(t.screen->CursorVisible());
  }
  t.Resize({25, 80});
  EXPECT_EQ(t.Present(grid), "") << "the same size again";
}

// A continue after a stop: the shell wrote over the screen meanwhile, and the
// next presentation paints it whole again, once.
TEST(TerminalPresenter, AContinuePaintsTheScreenAnew) {
  OnTerminal t({25, 80});
  const CellGrid grid = LetteredGrid();
  t.Present(grid);
  t.screen->Feed("\033[?25h\033[10;5H$ fg\033[K");
  t.continued = true;
  EXPECT_NE(t.Present(grid), "");
  ExpectCorner(t, grid);
  EXPECT_FALSE(t.screen->CursorVisible());
  EXPECT_EQ(t.Present(grid), "") << "the continue was followed once";
}

// The report bypasses the display; taken as shown, it stays on the screen
// when a resize or a continue has the screen painted anew.
TEST(TerminalPresenter, ARepaintKeepsWhatWasTakenAsShown) {
  for (const bool resize : {true, false}) {
    SCOPED_TRACE(resize ? "a resize" : "a continue");
    OnTerminal t({25, 80});
    CellGrid grid;
    grid.Clear();
    Write(grid, 6, 2, "Action: Checking");
    t.Present(grid, {8, 1}, CursorMode::kPlaced);
    const std::string report = "Illegal function call in module BRNDLW1  at address 1234:0168";
    t.screen->AcceptLineEnds();
    t.screen->Feed(report + "\r\n");
    Write(grid, 8, 1, report);
    t.presenter.TakeAsShown(grid);
    EXPECT_EQ(t.Row(8).substr(0, report.size()), report);
    if (resize) {
      t.Resize({30, 100});
    } else {
      t.continued = true;
    }
    t.Present(grid, {9, 1}, CursorMode::kPlaced);
    ExpectCorner(t, grid);
    EXPECT_EQ(t.Row(8).substr(0, report.size()), report);
    EXPECT_EQ(t.screen->CursorRow(), 9);
    EXPECT_EQ(t.screen->CursorColumn(), 1);
  }
}

TEST(TerminalPresenter, TheBellRingsWithTheNextPresentation) {
  OnTerminal t({25, 80});
  const CellGrid grid = LetteredGrid();
  t.Present(grid);
  t.presenter.Bell();
  EXPECT_EQ(t.screen->Bells(), 0) << "nothing is sent before the presentation";
  EXPECT_EQ(t.Present(grid), "\a");
  EXPECT_EQ(t.screen->Bells(), 1);
}

// The note after the end, for the sizes a run went through, the grid of a
// status screen presented at each.
TEST(TerminalPresenter, TheNoteSaysWhetherCellsWereHiddenAtTheEndOrForPartOfTheRun) {
  struct Case {
    const char* name;
    std::vector<WindowSize> sizes;
    std::string note;  // empty: nothing to say
  };
  const std::string atTheEnd = "one of 65x16 or larger shows all of it\n";
  const Case cases[] = {
      {"80x25 shows all", {{25, 80}}, ""},
      {"80x24 shows rows 1 to 16", {{24, 80}}, ""},
      {"132x43 shows all", {{43, 132}}, ""},
      {"65x16 shows all that was drawn", {{16, 65}}, ""},
      {"60x20 cuts the labels",
       {{20, 60}},
       "brindlewheat: a terminal of 60x20 showed only part of the status screen; " + atTheEnd},
      {"80x15 cuts row 16",
       {{15, 80}},
       "brindlewheat: a terminal of 80x15 showed only part of the status screen; " + atTheEnd},
      {"shrunk after drawing",
       {{25, 80}, {12, 80}},
       "brindlewheat: a terminal of 80x12 showed only part of the status screen; " + atTheEnd},
      // Both sizes hid cells: the note names the smaller, in either order.
      {"40x10 and then 60x20",
       {{10, 40}, {20, 60}},
       "brindlewheat: a terminal of 40x10 showed only part of the status screen; " + atTheEnd},
      {"60x20 and then 40x10",
       {{20, 60}, {10, 40}},
       "brindlewheat: a terminal of 40x10 showed only part of the status screen; " + atTheEnd},
      {"60x20 and then back to 80x25",
       {{20, 60}, {25, 80}},
       "brindlewheat: for part of the run the terminal was 60x20 and showed only part of the status screen; at the "
       "end it showed all of it\n"},
      {"60x20 and then 120x40",
       {{20, 60}, {40, 120}},
       "brindlewheat: for part of the run the terminal was 60x20 and showed only part of the status screen; at the "
       "end it showed all of it\n"},
      {"80x25, 40x10, 80x25",
       {{25, 80}, {10, 40}, {25, 80}},
       "brindlewheat: for part of the run the terminal was 40x10 and showed only part of the status screen; at the "
       "end it showed all of it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnTerminal t(c.sizes.front());
    const CellGrid grid = LabelGrid();
    for (const WindowSize size : c.sizes) {
      t.Resize(size);
      t.Present(grid);
    }
    t.Present(grid, {17, 1}, CursorMode::kShown);
    EXPECT_EQ(t.presenter.UnshownNote(), c.note);
  }
}

}  // namespace
}  // namespace bw::platform
