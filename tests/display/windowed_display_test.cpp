#include "display/windowed_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/memory_display.h"

namespace bw::platform {
namespace {

// A windowed display over memory views (which refuse any write outside their
// grid); `resize` is handed to the display at its next operation.
struct OnWindow {
  explicit OnWindow(WindowSize terminal)
      : display(
            terminal,
            [this](int rows, int columns) {
              auto made = std::make_unique<MemoryDisplay>(columns, rows);
              view = made.get();
              ++views;
              return made;
            },
            [this] {
              std::optional<WindowSize> next = resize;
              resize.reset();
              return next;
            }) {}

  void Write(int row, int column, const std::string& text) {
    display.WriteCells(row, column, text.data(), text.size());
  }

  MemoryDisplay* view = nullptr;
  int views = 0;
  std::optional<WindowSize> resize;
  WindowedDisplay display;
};

// Row `row` of the 80 by 25 screen when every row holds its own letter.
std::string Lettered(int row) { return std::string(80, static_cast<char>('A' + row - 1)); }

void FillRows(OnWindow& w) {
  w.display.ClearRows(1, 25);
  for (int row = 1; row <= 25; ++row) w.Write(row, 1, Lettered(row));
}

TEST(WindowedDisplay, TheScreenIs80x25WhateverTheTerminal) {
  for (const WindowSize size : {WindowSize{10, 40}, WindowSize{25, 80}, WindowSize{43, 132}}) {
    OnWindow w(size);
    EXPECT_EQ(w.display.Rows(), 25);
    EXPECT_EQ(w.display.Columns(), 80);
    EXPECT_EQ(w.view->Rows(), std::min(size.rows, 25));
    EXPECT_EQ(w.view->Columns(), std::min(size.columns, 80));
  }
}

// What does not fit is cut off; what fits is there, cell for cell.
TEST(WindowedDisplay, ASmallTerminalShowsTheTopLeftCorner) {
  OnWindow w({10, 40});
  w.display.ClearRows(1, 25);
  w.Write(3, 30, "Brindlewheat v1.0");
  w.Write(15, 1, " 1  lines read and  0  lines deleted.");
  w.Write(6, 60, "Found: ");
  EXPECT_EQ(w.view->Row(3), std::string(29, ' ') + "Brindlewhea");
  for (int row = 4; row <= 10; ++row) EXPECT_EQ(w.view->Row(row), std::string(40, ' ')) << "row " << row;
}

// Scrolling rows 1 to 24: by the terminal where it holds them, else by
// painting what it shows again from the screen kept.
TEST(WindowedDisplay, AScrollTheTerminalCannotHoldIsPainted) {
  struct Case {
    const char* name;
    WindowSize size;
    int terminalScrolls;
  };
  for (const Case& c : {Case{"10 rows", {10, 40}, 0}, Case{"24 rows", {24, 80}, 1}, Case{"43 rows", {43, 132}, 1}}) {
    SCOPED_TRACE(c.name);
    OnWindow w(c.size);
    FillRows(w);
    w.display.ScrollUp(1, 24);
    EXPECT_EQ(w.view->Scrolls(), c.terminalScrolls);
    const int rows = std::min(c.size.rows, 25);
    const auto columns = static_cast<std::size_t>(std::min(c.size.columns, 80));
    for (int row = 1; row <= rows; ++row) {
      const std::string want = row < 24 ? Lettered(row + 1) : row == 24 ? std::string(80, ' ') : Lettered(25);
      EXPECT_EQ(w.view->Row(row), want.substr(0, columns)) << "row " << row;
    }
  }
}

// A change of size makes a view of the new size, painted whole (cleared
// first, as the terminal reflowed its old content), the cursor kept hidden.
TEST(WindowedDisplay, ANewSizeIsPaintedWhole) {
  OnWindow w({25, 80});
  w.display.HideCursor();
  FillRows(w);
  w.resize = WindowSize{20, 60};
  w.display.Flush();
  EXPECT_EQ(w.views, 2);
  EXPECT_EQ(w.view->Rows(), 20);
  EXPECT_EQ(w.view->Columns(), 60);
  EXPECT_TRUE(w.view->CursorHidden());
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(w.view->Row(row), Lettered(row).substr(0, 60)) << "row " << row;
  // The same size again is no change.
  w.resize = WindowSize{20, 60};
  w.display.Flush();
  EXPECT_EQ(w.views, 2);
}

// Once output bypasses the display, nothing is painted again on a resize: it
// would write over the report.
TEST(WindowedDisplay, NoRepaintAfterDetaching) {
  OnWindow w({25, 80});
  FillRows(w);
  w.display.Detach({16, 1});
  w.resize = WindowSize{20, 60};
  w.display.ShowCursor({16, 1});
  EXPECT_EQ(w.views, 1);
}

// Held cells follow the view's pace while the terminal shows the whole
// screen; on a smaller one every write is wanted, for the note of what it
// could not show.
TEST(WindowedDisplay, HeldCellsFollowTheViewWhereItShowsAll) {
  struct Case {
    WindowSize terminal;
    Display::Pace pace;
  };
  const std::vector<Case> cases = {
      {{25, 80}, Display::Pace::kLater},
      {{43, 132}, Display::Pace::kLater},
      {{24, 80}, Display::Pace::kNow},
      {{25, 79}, Display::Pace::kNow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminal.columns) + "x" + std::to_string(c.terminal.rows));
    OnWindow w(c.terminal);
    w.view->SetPace([] { return Display::Pace::kLater; });
    w.view->SetAsksToLeaveOut(5);
    EXPECT_EQ(w.display.HeldCellsPace(), c.pace);
    EXPECT_EQ(w.display.HeldAsksToLeaveOut(), c.pace == Display::Pace::kLater ? 5 : 0)
        << "the view's asks are left out only where its pace is followed";
  }
  OnWindow w({25, 80});
  w.view->SetPace([] { return Display::Pace::kDue; });
  EXPECT_EQ(w.display.HeldCellsPace(), Display::Pace::kDue);
}

TEST(WindowedDisplay, TheNoteNamesASizeThatShowsAllThatWasDrawn) {
  struct Case {
    const char* name;
    WindowSize size;
    std::optional<WindowSize> resize;
    std::string note;  // empty: nothing to say
  };
  const Case cases[] = {
      {"80x25 shows all", {25, 80}, std::nullopt, ""},
      {"80x24 shows rows 1 to 16", {24, 80}, std::nullopt, ""},
      {"132x43 shows all", {43, 132}, std::nullopt, ""},
      {"60x20 cuts the labels",
       {20, 60},
       std::nullopt,
       "brindlewheat: a terminal of 60x20 showed only part of the status screen; one of 65x16 or larger shows all of "
       "it\n"},
      {"shrunk after drawing",
       {25, 80},
       WindowSize{12, 80},
       "brindlewheat: a terminal of 80x12 showed only part of the status screen; one of 65x16 or larger shows all of "
       "it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnWindow w(c.size);
    w.display.ClearRows(1, 25);
    // The label's last cell is a blank: what was drawn ends at column 65.
    w.Write(6, 60, "Found: ");
    w.Write(16, 1, "x");
    if (c.resize) {
      w.resize = c.resize;
      w.display.Flush();
    }
    EXPECT_EQ(w.display.UnshownNote(), c.note);
  }
}

// A Windows console's view is the whole window, whatever size the screen
// asks for: on a window taller than 25 rows, clearing the screen clears
// the rows below it too, so that nothing the console showed before is left
// under the status screen, while every other operation stays within rows 1
// to 25 and columns 1 to 80.
struct OnTallWindow {
  explicit OnTallWindow(WindowSize window)
      : size(window),
        display(
            window,
            [this](int, int) {
              auto made = std::make_unique<MemoryDisplay>(size.columns, size.rows);
              for (int row = 1; row <= size.rows; ++row) made->SetRow(row, std::string(200, '~'));
              view = made.get();
              return made;
            },
            [this] {
              std::optional<WindowSize> next = resize;
              resize.reset();
              return next;
            }) {}

  void Write(int row, int column, const std::string& text) {
    display.WriteCells(row, column, text.data(), text.size());
  }
  // What the view shows of `row` from `column` on, `count` cells.
  std::string Shown(int row, int column, int count) const {
    return view->Row(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count));
  }

  WindowSize size;
  MemoryDisplay* view = nullptr;
  std::optional<WindowSize> resize;
  WindowedDisplay display;
};

TEST(WindowedDisplay, ATallerWindowIsClearedWholeAndDrawnOnlyIn80x25) {
  OnTallWindow w({30, 100});
  const std::string untouched(100, '~');
  const std::string blank(100, ' ');
  // Before the screen is cleared, a clear of some rows stays within the screen.
  w.display.ClearRows(20, 25);
  EXPECT_EQ(w.view->Row(25), blank);
  EXPECT_EQ(w.view->Row(26), untouched) << "a clear of rows 20 to 25";
  w.display.ClearRows(1, 25);
  for (int row = 1; row <= 30; ++row) EXPECT_EQ(w.view->Row(row), blank) << "after the clear, row " << row;

  // Marks below and beside the screen, as if something else wrote there.
  w.view->SetRow(26, std::string(100, '#'));
  w.view->SetRow(30, std::string(100, '#'));
  w.Write(25, 71, "last row, last columns");
  EXPECT_EQ(w.Shown(25, 71, 30), "last row, " + std::string(20, ' ')) << "cut at column 80";
  w.Write(24, 1, "bottom of the region");
  w.display.ScrollUp(1, 24);
  EXPECT_EQ(w.Shown(23, 1, 20), "bottom of the region");
  EXPECT_EQ(w.Shown(25, 71, 10), "last row, ") << "row 25 does not scroll";
  w.display.ClearRows(1, 24);
  EXPECT_EQ(w.Shown(25, 71, 10), "last row, ") << "a clear of rows 1 to 24";
  for (const int row : {26, 30}) EXPECT_EQ(w.view->Row(row), std::string(100, '#')) << "row " << row;
  EXPECT_EQ(w.display.UnshownNote(), "") << "the window shows all of the screen";
}

}  // namespace
}  // namespace bw::platform
