#include "display/console_display_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/cell_grid.h"
#include "picture/cp437.h"
#include "screen/grid_console.h"

namespace bw::platform {
namespace {

constexpr wchar_t kUntouched = L'~';
constexpr wchar_t kTampered = L'#';

// A grid with `text` at (row, column), after a clearing when `cleared`.
struct Drawn {
  int row;
  int column;
  std::string text;
};
picture::CellGrid Grid(bool cleared, const std::vector<Drawn>& drawn) {
  picture::CellGrid grid;
  if (cleared) grid.Clear();
  for (const Drawn& d : drawn) grid.Write(d.row, d.column, d.text.data(), d.text.size());
  return grid;
}

std::wstring Glyphs(std::string_view bytes) {
  std::wstring glyphs;
  for (unsigned char byte : bytes) {
    const std::string_view utf8 = picture::Cp437Glyph(byte);
    wchar_t wide = 0;
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide, 1);
    glyphs += wide;
  }
  return glyphs;
}

// `width` cells of `rest`, with `text` from `column` on (cut at the width).
std::wstring Line(int width, wchar_t rest, int column = 1, const std::wstring& text = L"") {
  std::wstring line(static_cast<std::size_t>(width), rest);
  const auto at = static_cast<std::size_t>(column - 1);
  if (at < line.size()) line.replace(at, std::min(text.size(), line.size() - at), text.substr(0, line.size() - at));
  return line;
}

// A screen buffer of its own, every cell '~' at first so that a cell the
// display wrote can be told from one it left alone. The test process gets a
// console of its own if it has none (standard output redirected); where none
// can be had, the tests are skipped.
class ConsoleDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer_ = NewScreenBuffer();
    if (buffer_ == INVALID_HANDLE_VALUE && ::AllocConsole()) buffer_ = NewScreenBuffer();
    if (buffer_ == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console screen buffer to be had: " << ::GetLastError();
    Shape(COORD{80, 25}, SMALL_RECT{0, 0, 79, 24});
    ::SetConsoleCursorPosition(buffer_, COORD{4, 2});
  }

  void TearDown() override {
    if (buffer_ != INVALID_HANDLE_VALUE) ::CloseHandle(buffer_);
  }

  static HANDLE NewScreenBuffer() {
    return ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
  }

  // Gives the buffer `size` and the window `window` in it, every cell '~' in
  // the colours 7.
  void Shape(COORD size, SMALL_RECT window) {
    // The window first shrinks so that the buffer may take any size.
    SMALL_RECT tiny{0, 0, 0, 0};
    ::SetConsoleWindowInfo(buffer_, TRUE, &tiny);
    ASSERT_TRUE(::SetConsoleScreenBufferSize(buffer_, size)) << ::GetLastError();
    ASSERT_TRUE(::SetConsoleWindowInfo(buffer_, TRUE, &window)) << ::GetLastError();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(buffer_, &info));
    ASSERT_EQ(info.srWindow.Left, window.Left) << "the console put the window elsewhere";
    ASSERT_EQ(info.srWindow.Top, window.Top) << "the console put the window elsewhere";
    ASSERT_EQ(info.srWindow.Right, window.Right) << "the console gave the window another size";
    ASSERT_EQ(info.srWindow.Bottom, window.Bottom) << "the console gave the window another size";
    size_ = size;
    DWORD written = 0;
    const DWORD cells = static_cast<DWORD>(size.X) * static_cast<DWORD>(size.Y);
    ::FillConsoleOutputCharacterW(buffer_, kUntouched, cells, COORD{0, 0}, &written);
    ::FillConsoleOutputAttribute(buffer_, 7, cells, COORD{0, 0}, &written);
    ::SetConsoleTextAttribute(buffer_, 7);
  }

  // Moves the window to `window` without touching a cell.
  void MoveWindow(SMALL_RECT window) {
    ASSERT_TRUE(::SetConsoleWindowInfo(buffer_, TRUE, &window)) << ::GetLastError();
  }

  // `width` cells of buffer row `row` from column `column` (both from 1),
  // as the console holds them.
  std::wstring Shown(int row, int column = 1, int width = 80) {
    std::wstring text(static_cast<std::size_t>(width), L'\0');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(buffer_, text.data(), static_cast<DWORD>(width),
                                  COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)}, &read);
    text.resize(read);
    return text;
  }
  // The whole of buffer row `row`.
  std::wstring WholeRow(int row) { return Shown(row, 1, size_.X); }

  std::vector<WORD> Colours(int row, int column, int width) {
    std::vector<WORD> colours(static_cast<std::size_t>(width));
    DWORD read = 0;
    ::ReadConsoleOutputAttribute(buffer_, colours.data(), static_cast<DWORD>(width),
                                 COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)}, &read);
    colours.resize(read);
    return colours;
  }

  // Writes `text` into buffer cells behind the display's back, as another
  // program could.
  void Tamper(int row, int column, const std::wstring& text) {
    DWORD written = 0;
    ::WriteConsoleOutputCharacterW(buffer_, text.data(), static_cast<DWORD>(text.size()),
                                   COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)}, &written);
  }

  CONSOLE_CURSOR_INFO CursorShape() {
    CONSOLE_CURSOR_INFO info{};
    ::GetConsoleCursorInfo(buffer_, &info);
    return info;
  }

  // The console's cursor in buffer coordinates, from 0.
  COORD CursorPlace() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(buffer_, &info);
    return info.dwCursorPosition;
  }

  HANDLE buffer_ = INVALID_HANDLE_VALUE;
  COORD size_{80, 25};
};

// The cursor is counted from the window's top-left corner, wherever the
// window lies in a buffer that may be much taller; nothing is written and
// the cursor is left alone until the first presentation.
TEST_F(ConsoleDisplayTest, TakesTheCursorFromTheWindowsTopLeftAndWritesNothingAtStart) {
  struct Case {
    const char* name;
    SHORT windowTop;
    COORD cursor;  // in the buffer, from 0
    picture::CellPosition start;
  };
  for (const Case& c : {
           Case{"window at the top", 0, {4, 2}, {3, 5}},
           Case{"window in the middle", 100, {4, 102}, {3, 5}},
           Case{"window at the bottom, cursor in its last cell", 275, {79, 299}, {25, 80}},
           Case{"cursor above the window", 100, {4, 50}, {1, 1}},
       }) {
    SCOPED_TRACE(c.name);
    const SMALL_RECT window{0, c.windowTop, 79, static_cast<SHORT>(c.windowTop + 24)};
    Shape(COORD{80, 300}, window);
    // The console brings the window to a cursor placed outside it; the
    // window goes back afterwards.
    ::SetConsoleCursorPosition(buffer_, c.cursor);
    MoveWindow(window);
    const ConsoleDisplay display(buffer_);
    EXPECT_EQ(display.StartCursor(), c.start);
    for (int row = c.windowTop + 1; row <= c.windowTop + 25; ++row) {
      ASSERT_EQ(Shown(row), Line(80, kUntouched)) << "buffer row " << row;
    }
    EXPECT_EQ(CursorPlace().X, c.cursor.X);
    EXPECT_EQ(CursorPlace().Y, c.cursor.Y);
  }
}

// Bytes go into the cells as the PC shows them, control bytes and 0x80 up
// included, in the colours found at start; a clearing blanks the rest in
// those colours too.
TEST_F(ConsoleDisplayTest, ShowsTheGridAsCodePage437GlyphsInTheColoursFoundAtStart) {
  constexpr WORD kColours = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE;
  ASSERT_TRUE(::SetConsoleTextAttribute(buffer_, kColours));
  const std::string bytes = "A\x01\x07\x0d\x1b\x7f\xb0\xdb\xe1\xff";
  const std::wstring glyphs = Glyphs(bytes);
  ASSERT_EQ(glyphs.size(), bytes.size());
  ConsoleDisplay display(buffer_);
  display.Present(Grid(true, {{3, 10, bytes}, {25, 75, "corner"}}), {1, 1}, picture::CursorMode::kHidden);
  EXPECT_EQ(Shown(3), Line(80, L' ', 10, glyphs));
  EXPECT_EQ(Shown(3, 10, 3), L"A\u263a\u2022");
  EXPECT_EQ(Shown(25), Line(80, L' ', 75, L"corner"));
  EXPECT_EQ(Shown(2), Line(80, L' '));
  for (int row : {1, 3, 25}) {
    const std::vector<WORD> colours = Colours(row, 1, 80);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), kColours), 80) << "row " << row;
  }
}

// A cell that the grid does not know stands for what the console held
// before the program: it is never written, not before a clearing, not where
// unknown cells split a row, not after they scrolled.
TEST_F(ConsoleDisplayTest, NeverWritesACellTheGridDoesNotKnow) {
  ConsoleDisplay display(buffer_);
  // A NUL the grid knows is written too (as a blank): the display has
  // written nothing yet, whatever byte a cell holds.
  picture::CellGrid grid =
      Grid(false, {{3, 10, "known"}, {5, 1, "abc"}, {5, 5, "def"}, {7, 2, std::string("a\0", 2)}, {24, 80, "z"}});
  display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
  EXPECT_EQ(Shown(3), Line(80, kUntouched, 10, L"known"));
  EXPECT_EQ(Shown(5), Line(80, kUntouched, 1, L"abc~def"));
  EXPECT_EQ(Shown(7), Line(80, kUntouched, 2, L"a "));
  EXPECT_EQ(Shown(24), Line(80, kUntouched, 80, L"z"));
  for (int row : {1, 2, 4, 6, 23, 25}) EXPECT_EQ(Shown(row), Line(80, kUntouched)) << "row " << row;

  // Rows 2 to 24 move up: what was known moves with its cells, and row 24
  // comes in as known blanks.
  grid.ScrollUp(1, 24);
  display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
  EXPECT_EQ(Shown(2), Line(80, kUntouched, 10, L"known"));
  EXPECT_EQ(Shown(3), Line(80, kUntouched, 10, L"known")) << "row 3 now holds unknown cells: left as it was";
  EXPECT_EQ(Shown(4), Line(80, kUntouched, 1, L"abc~def"));
  EXPECT_EQ(Shown(6), Line(80, kUntouched, 2, L"a "));
  EXPECT_EQ(Shown(23), Line(80, kUntouched, 80, L"z"));
  EXPECT_EQ(Shown(24), Line(80, L' '));
  EXPECT_EQ(Shown(25), Line(80, kUntouched));
}

// What the console shows already is not written again. Cells another
// program wrote meanwhile show that: they stay where no cell of the grid
// changed, on other rows and on a changed row beyond its changes.
TEST_F(ConsoleDisplayTest, WritesOnlyTheCellsThatChanged) {
  struct Case {
    const char* name;
    std::vector<Drawn> change;
    std::vector<Drawn> tampered;  // cells written behind the display's back, kept by the next presentation
  };
  const std::vector<Drawn> frame = {{3, 30, "title"}, {6, 1, "status: one"}, {12, 1, std::string(80, 'x')}};
  for (const Case& c : {
           Case{"nothing changed", {}, {{3, 30, "#"}, {6, 1, "#"}, {12, 40, "#"}, {20, 1, "#"}}},
           Case{"one row changed in the middle", {{6, 9, "two"}}, {{6, 1, "#"}, {6, 13, "#"}, {3, 30, "#"}}},
           Case{"a row changed at both ends", {{12, 1, "ab"}, {12, 79, "yz"}}, {{11, 1, "#"}, {13, 80, "#"}}},
       }) {
    SCOPED_TRACE(c.name);
    Shape(COORD{80, 25}, SMALL_RECT{0, 0, 79, 24});
    ConsoleDisplay display(buffer_);
    picture::CellGrid grid = Grid(true, frame);
    display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
    for (const Drawn& t : c.tampered) Tamper(t.row, t.column, std::wstring(t.text.begin(), t.text.end()));
    for (const Drawn& d : c.change) grid.Write(d.row, d.column, d.text.data(), d.text.size());
    display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
    for (const Drawn& d : c.change) {
      EXPECT_EQ(Shown(d.row, d.column, static_cast<int>(d.text.size())), std::wstring(d.text.begin(), d.text.end()))
          << "the change at (" << d.row << ", " << d.column << ")";
    }
    for (const Drawn& t : c.tampered) {
      EXPECT_EQ(Shown(t.row, t.column, 1), std::wstring(1, kTampered))
          << "written again at (" << t.row << ", " << t.column << ")";
    }
  }
}

// A clearing of the grid blanks the whole window, beyond the grid's 80 by
// 25 too; between clearings nothing is written there, so what others write
// there stays until the next clearing. Rows and columns outside the window
// are never touched.
TEST_F(ConsoleDisplayTest, AClearingBlanksTheWholeWindowAndNothingElseWritesBeyondTheGrid) {
  struct Case {
    const char* name;
    COORD buffer;
    SMALL_RECT window;
  };
  for (const Case& c : {
           Case{"80 by 25", {80, 25}, {0, 0, 79, 24}},
           Case{"30 rows", {80, 30}, {0, 0, 79, 29}},
           Case{"30 rows in a taller buffer", {80, 300}, {0, 100, 79, 129}},
           Case{"120 by 40", {120, 40}, {0, 0, 119, 39}},
           Case{"100 by 30, not the buffer's whole width", {120, 60}, {10, 20, 109, 49}},
       }) {
    SCOPED_TRACE(c.name);
    Shape(c.buffer, c.window);
    const int top = c.window.Top + 1;  // buffer rows and columns from 1
    const int left = c.window.Left + 1;
    const int rows = c.window.Bottom - c.window.Top + 1;
    const int columns = c.window.Right - c.window.Left + 1;
    // What a buffer row must show: the window's part as `inside`, the rest untouched.
    const auto row = [&](const std::wstring& inside) {
      std::wstring whole(static_cast<std::size_t>(c.buffer.X), kUntouched);
      whole.replace(static_cast<std::size_t>(left - 1), inside.size(), inside);
      return whole;
    };
    const auto checkWindow = [&](const std::wstring& first, const std::wstring& last) {
      if (top > 1) {
        EXPECT_EQ(WholeRow(top - 1), std::wstring(static_cast<std::size_t>(c.buffer.X), kUntouched));
      }
      if (top + rows <= c.buffer.Y) {
        EXPECT_EQ(WholeRow(top + rows), std::wstring(static_cast<std::size_t>(c.buffer.X), kUntouched));
      }
      EXPECT_EQ(WholeRow(top), row(Line(columns, L' ', 1, first)));
      EXPECT_EQ(WholeRow(top + 24), row(Line(columns, L' ', 76, last)));
      for (int r = 2; r <= rows; ++r) {
        if (r != 25) {
          ASSERT_EQ(WholeRow(top + r - 1), row(Line(columns, L' '))) << "window row " << r;
        }
      }
    };

    ConsoleDisplay display(buffer_);
    picture::CellGrid grid = Grid(true, {{1, 1, "first"}, {25, 76, "last"}});
    display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
    checkWindow(L"first", L"last");

    // Beyond the grid, below it and to its right where the window has room.
    std::vector<std::pair<int, int>> beyond;
    if (rows > 25) {
      beyond.push_back({top + 25, left});
      beyond.push_back({top + rows - 1, left + 10});
    }
    if (columns > 80) {
      beyond.push_back({top, left + 80});
      beyond.push_back({top + 24, left + columns - 1});
    }
    for (const auto& [r, column] : beyond) Tamper(r, column, std::wstring(1, kTampered));
    grid.Write(2, 1, "more", 4);
    display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
    EXPECT_EQ(Shown(top + 1, left, 4), L"more");
    for (const auto& [r, column] : beyond) {
      EXPECT_EQ(Shown(r, column, 1), std::wstring(1, kTampered)) << "written beyond the grid without a clearing";
    }

    grid.Clear();
    grid.Write(1, 1, "again", 5);
    grid.Write(25, 76, "end", 3);
    display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
    checkWindow(L"again", L"end");
  }
}

// Only the grid's top-left corner that fits is shown; the cells of the
// buffer beyond the window are left alone, and the note after the end names
// the sizes when drawn cells did not fit.
TEST_F(ConsoleDisplayTest, AWindowSmallerThanTheGridShowsItsTopLeftCornerAndTellsWhatWasNotShown) {
  struct Case {
    const char* name;
    std::vector<Drawn> drawn;
    const char* note;  // a part of the note; empty: no note
  };
  for (const Case& c : {
           Case{"all drawn fits", {{1, 1, "top left"}, {20, 51, "ends at 60"}}, ""},
           Case{"drawn beyond the window",
                {{1, 1, "top left"}, {20, 55, "row 20 to column 73"}, {25, 1, "row 25"}},
                "a terminal of 60x20 showed only part of the status screen; one of 73x25 or larger"},
       }) {
    SCOPED_TRACE(c.name);
    Shape(COORD{80, 25}, SMALL_RECT{0, 0, 59, 19});
    ConsoleDisplay display(buffer_);
    const picture::CellGrid grid = Grid(true, c.drawn);
    display.Present(grid, {25, 80}, picture::CursorMode::kShown);
    for (int row = 1; row <= 25; ++row) {
      std::wstring want = Line(80, kUntouched);
      if (row <= 20) {
        want.replace(0, 60, Line(60, L' '));
        for (const Drawn& d : c.drawn) {
          if (d.row != row) continue;
          const std::wstring text(d.text.begin(), d.text.end());
          want.replace(static_cast<std::size_t>(d.column - 1), std::min<std::size_t>(text.size(), 61 - d.column),
                       text.substr(0, static_cast<std::size_t>(61 - d.column)));
        }
      }
      EXPECT_EQ(Shown(row), want) << "row " << row;
    }
    EXPECT_EQ(CursorPlace().X, 59) << "the cursor stays within the window";
    EXPECT_EQ(CursorPlace().Y, 19);
    if (*c.note == '\0') {
      EXPECT_EQ(display.UnshownNote(), "");
    } else {
      EXPECT_NE(display.UnshownNote().find(c.note), std::string::npos) << display.UnshownNote();
    }
  }
}

// A window of another size shows the old content as the console kept it:
// the whole screen is painted anew in the top-left of the window as it is
// now, a cleared grid on a blanked window, one never cleared only where it
// knows its cells. A window that only moved (scrolled back) keeps the screen
// where it was drawn.
TEST_F(ConsoleDisplayTest, AChangeOfTheWindowsSizePaintsTheScreenAnewWhereTheWindowIsNow) {
  for (const bool cleared : {true, false}) {
    SCOPED_TRACE(cleared ? "a cleared grid" : "a grid never cleared");
    const wchar_t rest = cleared ? L' ' : kUntouched;
    Shape(COORD{80, 200}, SMALL_RECT{0, 10, 79, 34});
    ConsoleDisplay display(buffer_);
    picture::CellGrid grid = Grid(cleared, {{1, 1, "top left"}, {20, 55, "row 20 to column 73"}, {25, 1, "row 25"}});
    display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
    ASSERT_EQ(Shown(11), Line(80, rest, 1, L"top left"));

    // Moved down, same size: a change is drawn where the screen was.
    MoveWindow(SMALL_RECT{0, 150, 79, 174});
    grid.Write(2, 1, "moved", 5);
    display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
    EXPECT_EQ(Shown(12), Line(80, rest, 1, L"moved"));
    EXPECT_EQ(Shown(151), Line(80, kUntouched)) << "drawn where the window moved to";
    EXPECT_EQ(Shown(152), Line(80, kUntouched)) << "drawn where the window moved to";

    // Narrower, shorter and further down, as a console may put it.
    MoveWindow(SMALL_RECT{0, 60, 59, 79});
    display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
    const auto within = [rest](const std::wstring& text, int column) {
      return Line(60, rest, column, text) + Line(20, kUntouched);
    };
    EXPECT_EQ(Shown(61), within(L"top left", 1));
    EXPECT_EQ(Shown(62), within(L"moved", 1));
    EXPECT_EQ(Shown(70), within(L"", 1));
    EXPECT_EQ(Shown(80), within(L"row 20 to column 73", 55)) << "row 20, clipped to 60 columns";
    EXPECT_EQ(Shown(81), Line(80, kUntouched)) << "row 21 and below do not fit the window";
    EXPECT_EQ(Shown(12), Line(80, rest, 1, L"moved")) << "the old place is left as it was";

    // Back to the whole screen elsewhere: all of it shown again.
    MoveWindow(SMALL_RECT{0, 100, 79, 124});
    display.Present(grid, {1, 1}, picture::CursorMode::kHidden);
    EXPECT_EQ(Shown(101), Line(80, rest, 1, L"top left"));
    EXPECT_EQ(Shown(120), Line(80, rest, 55, L"row 20 to column 73"));
    EXPECT_EQ(Shown(125), Line(80, rest, 1, L"row 25"));
    EXPECT_NE(display.UnshownNote().find("for part of the run the terminal was 60x20"), std::string::npos)
        << display.UnshownNote();
  }
}

// Hidden while the run draws, left hidden at its place for bytes that come
// next from elsewhere, and shown at its place in the shape found at start
// at the end; all counted from the window's top-left.
TEST_F(ConsoleDisplayTest, TheCursorIsHiddenPlacedAndShownInItsShapeAsTheModeSays) {
  constexpr SHORT kTop = 40;
  Shape(COORD{80, 200}, SMALL_RECT{0, kTop, 79, kTop + 24});
  ::SetConsoleCursorPosition(buffer_, COORD{6, kTop + 3});
  CONSOLE_CURSOR_INFO shape{40, TRUE};
  ASSERT_TRUE(::SetConsoleCursorInfo(buffer_, &shape));
  ConsoleDisplay display(buffer_);
  struct Step {
    picture::CursorMode mode;
    picture::CellPosition cursor;
    bool visible;
    COORD place;  // in the buffer, from 0
  };
  const picture::CellGrid grid = Grid(true, {{16, 1, "x"}});
  for (const Step& step : {
           Step{picture::CursorMode::kHidden, {16, 2}, false, {6, kTop + 3}},
           Step{picture::CursorMode::kPlaced, {8, 80}, false, {79, kTop + 7}},
           Step{picture::CursorMode::kShown, {16, 2}, true, {1, kTop + 15}},
           Step{picture::CursorMode::kHidden, {1, 1}, false, {1, kTop + 15}},
           Step{picture::CursorMode::kShown, {25, 1}, true, {0, kTop + 24}},
       }) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(step.mode) << " at " << step.cursor);
    display.Present(grid, step.cursor, step.mode);
    EXPECT_EQ(CursorShape().bVisible != FALSE, step.visible);
    EXPECT_EQ(CursorShape().dwSize, 40u) << "the shape found at start";
    EXPECT_EQ(CursorPlace().X, step.place.X);
    EXPECT_EQ(CursorPlace().Y, step.place.Y);
  }
  EXPECT_EQ(Shown(kTop + 16), Line(80, L' ', 1, L"x"));
}

// The report goes to the console past the display, from where the cursor
// was placed; taken as shown, its cells are not written again, and a later
// change is drawn over them as over any other.
TEST_F(ConsoleDisplayTest, BytesWrittenPastTheDisplayLandAtThePlacedCursorAndAreTakenAsShown) {
  ConsoleDisplay display(buffer_);
  picture::CellGrid grid = Grid(true, {{6, 2, "Action: "}});
  display.Present(grid, {16, 1}, picture::CursorMode::kPlaced);
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(buffer_, "report", 6, &written, nullptr));
  EXPECT_EQ(Shown(16), Line(80, L' ', 1, L"report"));
  grid.Write(16, 1, "report", 6);
  display.TakeAsShown(grid);

  Tamper(16, 1, L"######");
  display.Present(grid, {17, 1}, picture::CursorMode::kShown);
  EXPECT_EQ(Shown(16), Line(80, L' ', 1, L"######")) << "the report's cells were written again";
  grid.Write(16, 1, "REP", 3);
  display.Present(grid, {17, 1}, picture::CursorMode::kShown);
  EXPECT_EQ(Shown(16), Line(80, L' ', 1, L"REP###"));
}

// The console sounds the bell itself: it shows as nothing, in no cell and
// in no move of the cursor.
TEST_F(ConsoleDisplayTest, TheBellWritesNoCellAndMovesNoCursor) {
  ConsoleDisplay display(buffer_);
  const picture::CellGrid grid = Grid(true, {{8, 1, "ring"}});
  display.Present(grid, {8, 5}, picture::CursorMode::kPlaced);
  display.Bell();
  display.Present(grid, {8, 5}, picture::CursorMode::kHidden);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Shown(row), Line(80, L' ', 1, row == 8 ? L"ring" : L"")) << row;
  EXPECT_EQ(CursorPlace().X, 4);
  EXPECT_EQ(CursorPlace().Y, 7);
}

// The console's cursor, counted from the window, is where the Console
// starts. Row 24 is the bottom of the scrolling region: a start there
// scrolls nothing at the first use; a start on row 25, the row kept apart,
// scrolls rows 1 to 24 once, which brings in a blank row 24. The rows above
// hold what the grid does not know and are left as they were.
TEST_F(ConsoleDisplayTest, AStartCursorOnRow24DoesNotScrollOnlyRow25Does) {
  struct Case {
    const char* name;
    int startRow;
    bool scrolls;
  };
  constexpr SHORT kTop = 40;
  for (const Case& c : {Case{"row 23", 23, false}, Case{"row 24", 24, false}, Case{"row 25", 25, true}}) {
    SCOPED_TRACE(c.name);
    Shape(COORD{80, 200}, SMALL_RECT{0, kTop, 79, kTop + 24});
    ::SetConsoleCursorPosition(buffer_, COORD{6, static_cast<SHORT>(kTop + c.startRow - 1)});
    ConsoleDisplay display(buffer_);
    GridConsole console(display, [] { return std::int64_t{0}; });
    console.PrintText("ab", false);
    console.EndConsole();
    const int cursorRow = std::min(c.startRow, 24);
    for (int row = 1; row <= 25; ++row) {
      std::wstring want(80, c.scrolls && row == 24 ? L' ' : kUntouched);
      if (row == cursorRow) want.replace(6, 2, L"ab");
      EXPECT_EQ(Shown(kTop + row), want) << "window row " << row;
    }
    EXPECT_EQ(Shown(kTop), Line(80, kUntouched)) << "the scroll reached above the window";
    EXPECT_EQ(CursorPlace().Y, kTop + cursorRow - 1);
    EXPECT_EQ(CursorPlace().X, 8);
    EXPECT_TRUE(CursorShape().bVisible);
  }
}

}  // namespace
}  // namespace bw::platform
