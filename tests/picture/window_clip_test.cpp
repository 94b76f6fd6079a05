#include "picture/window_clip.h"

#include <gtest/gtest.h>

#include <string>

#include "picture/cell_grid.h"

namespace bw::picture {
namespace {

void Write(CellGrid& grid, int row, int column, const std::string& text) {
  grid.Write(row, column, text.data(), text.size());
}

TEST(WindowClip, TheWindowShowsTheTopLeftCornerOfTheGrid) {
  struct Case {
    WindowSize window;
    int rows;
    int columns;
  };
  for (const Case& c : {Case{{20, 60}, 20, 60}, Case{{25, 80}, 25, 80}, Case{{40, 120}, 25, 80}, Case{{24, 80}, 24, 80},
                        Case{{25, 79}, 25, 79}}) {
    SCOPED_TRACE(std::to_string(c.window.columns) + "x" + std::to_string(c.window.rows));
    const WindowClip clip(c.window);
    EXPECT_EQ(clip.Window(), c.window);
    EXPECT_EQ(clip.VisibleRows(), c.rows);
    EXPECT_EQ(clip.VisibleColumns(), c.columns);
    EXPECT_EQ(clip.ShowsAll(), c.rows == 25 && c.columns == 80);
  }
}

// Only drawn cells count: blanks and cells the grid does not know, outside
// the window, hide nothing.
TEST(WindowClip, BlanksAndUnknownCellsOutsideTheWindowHideNothing) {
  WindowClip clip({20, 60});
  CellGrid grid;
  clip.Note(grid);
  EXPECT_EQ(clip.UnshownNote(), "") << "a grid that knows no cell";
  Write(grid, 3, 1, "short");
  grid.Blank(22, 1, 80);
  grid.Blank(3, 61, 20);
  clip.Note(grid);
  EXPECT_EQ(clip.UnshownNote(), "");
  grid.Clear();
  Write(grid, 20, 60, "x");
  clip.Note(grid);
  EXPECT_EQ(clip.UnshownNote(), "") << "the window's last cell";
  Write(grid, 21, 1, "y");
  clip.Note(grid);
  EXPECT_EQ(clip.UnshownNote(),
            "brindlewheat: a terminal of 60x20 showed only part of the status screen; one of 60x21 or larger shows "
            "all of it\n");
}

}  // namespace
}  // namespace bw::picture
