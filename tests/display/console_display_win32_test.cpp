#include "display/console_display_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/cp437.h"
#include "output/byte_sink.h"
#include "screen/console.h"

namespace bw::platform {
namespace {

constexpr wchar_t kUntouched = L'~';

// A screen buffer of its own, 80 by 25, every cell '~' at first so that a
// cell the display wrote can be told from one it left alone. The test
// process gets a console of its own if it has none (standard output
// redirected); where none can be had, the tests are skipped.
class ConsoleDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer_ = NewScreenBuffer();
    if (buffer_ == INVALID_HANDLE_VALUE && ::AllocConsole()) buffer_ = NewScreenBuffer();
    if (buffer_ == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console screen buffer to be had: " << ::GetLastError();
    // The window first shrinks so that the buffer may take its size.
    SMALL_RECT tiny{0, 0, 0, 0};
    ::SetConsoleWindowInfo(buffer_, TRUE, &tiny);
    ASSERT_TRUE(::SetConsoleScreenBufferSize(buffer_, COORD{80, 25}));
    SMALL_RECT window{0, 0, 79, 24};
    ASSERT_TRUE(::SetConsoleWindowInfo(buffer_, TRUE, &window));
    DWORD written = 0;
    ::FillConsoleOutputCharacterW(buffer_, kUntouched, 80 * 25, COORD{0, 0}, &written);
    ::FillConsoleOutputAttribute(buffer_, 7, 80 * 25, COORD{0, 0}, &written);
    ::SetConsoleCursorPosition(buffer_, COORD{4, 2});
  }

  // Gives the buffer `size` and the window `window` in it, every cell '~'.
  void Shape(COORD size, SMALL_RECT window) {
    SMALL_RECT tiny{0, 0, 0, 0};
    ::SetConsoleWindowInfo(buffer_, TRUE, &tiny);
    ASSERT_TRUE(::SetConsoleScreenBufferSize(buffer_, size));
    ASSERT_TRUE(::SetConsoleWindowInfo(buffer_, TRUE, &window));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(buffer_, &info));
    ASSERT_EQ(info.srWindow.Top, window.Top) << "the console put the window elsewhere";
    ASSERT_EQ(info.srWindow.Bottom, window.Bottom);
    DWORD written = 0;
    const DWORD cells = static_cast<DWORD>(size.X) * static_cast<DWORD>(size.Y);
    ::FillConsoleOutputCharacterW(buffer_, kUntouched, cells, COORD{0, 0}, &written);
  }

  static HANDLE NewScreenBuffer() {
    return ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
  }

  void TearDown() override {
    if (buffer_ != INVALID_HANDLE_VALUE) ::CloseHandle(buffer_);
  }

  // Row `row` (from 1) of the buffer as it stands, its first 80 columns.
  std::wstring Shown(int row) {
    std::vector<CHAR_INFO> cells(80);
    SMALL_RECT source{0, static_cast<SHORT>(row - 1), 79, static_cast<SHORT>(row - 1)};
    ::ReadConsoleOutputW(buffer_, cells.data(), COORD{80, 1}, COORD{0, 0}, &source);
    std::wstring text;
    for (const CHAR_INFO& cell : cells) text += cell.Char.UnicodeChar;
    return text;
  }

  // What a row must show: '~' where nothing was written, else `text` from `column`.
  static std::wstring Expected(int column, const std::wstring& text, wchar_t rest = kUntouched) {
    std::wstring row(80, rest);
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
  }

  CONSOLE_CURSOR_INFO Cursor() {
    CONSOLE_CURSOR_INFO info{};
    ::GetConsoleCursorInfo(buffer_, &info);
    return info;
  }

  COORD CursorPlace() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(buffer_, &info);
    return info.dwCursorPosition;
  }

  HANDLE buffer_ = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleDisplayTest, TakesTheWindowsSizeAndTheCursorAsFound) {
  ConsoleDisplay display(buffer_);
  EXPECT_EQ(display.Rows(), 25);
  EXPECT_EQ(display.Columns(), 80);
  EXPECT_EQ(display.StartCursor(), (CellPosition{3, 5}));
  EXPECT_EQ(Shown(1), std::wstring(80, kUntouched)) << "nothing is written before the first operation";
}

// Bytes go into the cells as the PC shows them, control bytes and 0x80 up
// included; cells the program never set keep what the console held.
TEST_F(ConsoleDisplayTest, WritesTheCellsAsCodePage437Glyphs) {
  const std::string bytes = "A\x01\x07\x0d\x1b\x7f\xb0\xdb\xe1\xff";
  std::wstring glyphs;
  for (unsigned char byte : bytes) {
    const std::string_view utf8 = Cp437Glyph(byte);
    wchar_t wide = 0;
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide, 1);
    glyphs += wide;
  }
  ASSERT_EQ(glyphs.size(), bytes.size());
  ConsoleDisplay display(buffer_);
  display.WriteCells(3, 10, bytes.data(), bytes.size());
  display.WriteCells(25, 75, "corner", 6);
  display.Flush();
  EXPECT_EQ(Shown(3), Expected(10, glyphs));
  EXPECT_EQ(Shown(3).substr(9, 3), L"A\u263a\u2022");
  EXPECT_EQ(Shown(25), Expected(75, L"corner"));
  EXPECT_EQ(Shown(2), std::wstring(80, kUntouched));
}

TEST_F(ConsoleDisplayTest, ClearsAndScrollsRowsInTheirRange) {
  ConsoleDisplay display(buffer_);
  display.ClearRows(1, 25);
  for (int row = 1; row <= 25; ++row) {
    const std::string text = "row " + std::to_string(row);
    display.WriteCells(row, 1, text.data(), text.size());
  }
  display.ScrollUp(1, 24);
  display.Flush();
  EXPECT_EQ(Shown(1), Expected(1, L"row 2", L' '));
  EXPECT_EQ(Shown(23), Expected(1, L"row 24", L' '));
  EXPECT_EQ(Shown(24), std::wstring(80, L' '));
  EXPECT_EQ(Shown(25), Expected(1, L"row 25", L' ')) << "row 25 is not in the range";
}

// A few writes in a row wait for the frame; Flush writes them at once.
TEST_F(ConsoleDisplayTest, WritesTheFrameOnFlushNotOnEachWrite) {
  ConsoleDisplay display(buffer_);
  display.WriteCells(1, 1, "a", 1);
  display.WriteCells(1, 2, "b", 1);
  EXPECT_EQ(Shown(1), std::wstring(80, kUntouched)) << "written before the frame";
  display.Flush();
  EXPECT_EQ(Shown(1), Expected(1, L"ab"));
}

TEST_F(ConsoleDisplayTest, HidesAndShowsTheCursorInItsShape) {
  CONSOLE_CURSOR_INFO shape{40, TRUE};
  ASSERT_TRUE(::SetConsoleCursorInfo(buffer_, &shape));
  ConsoleDisplay display(buffer_);
  display.HideCursor();
  EXPECT_FALSE(Cursor().bVisible);
  display.WriteCells(16, 1, "x", 1);
  display.ShowCursor({16, 2});
  EXPECT_TRUE(Cursor().bVisible);
  EXPECT_EQ(Cursor().dwSize, 40u);
  EXPECT_EQ(CursorPlace().X, 1);
  EXPECT_EQ(CursorPlace().Y, 15);
  EXPECT_EQ(Shown(16), Expected(1, L"x")) << "what was pending is written first";
}

// Before the report: what is pending is written, the cursor placed, and no
// cell is written again.
TEST_F(ConsoleDisplayTest, DetachWritesWhatIsPendingThenNoCellAgain) {
  ConsoleDisplay display(buffer_);
  display.WriteCells(7, 1, "kept", 4);
  display.Detach({8, 81});
  EXPECT_EQ(Shown(7), Expected(1, L"kept"));
  EXPECT_EQ(CursorPlace().X, 79) << "column 81 shows in the last column";
  EXPECT_EQ(CursorPlace().Y, 7);
  display.WriteCells(7, 1, "gone", 4);
  display.ClearRows(1, 25);
  display.Flush();
  EXPECT_EQ(Shown(7), Expected(1, L"kept"));
}

// Standard output on the console goes to the display; nothing reaches this.
class NoOutput final : public ByteSink {
 public:
  void Write(const char*, std::size_t) override { ADD_FAILURE() << "standard output written"; }
  void Flush() override {}
};

// A buffer much taller than its window, the window anywhere in it: the
// screen's cells go to the window's top-left corner and the cursor is counted
// from there, whatever the rows above and below hold.
TEST_F(ConsoleDisplayTest, PutsTheScreenInTheWindowOfATallerBuffer) {
  struct Case {
    const char* name;
    SHORT top;
  };
  for (const Case& c :
       {Case{"window at the top", 0}, Case{"window in the middle", 100}, Case{"window at the bottom", 275}}) {
    SCOPED_TRACE(c.name);
    Shape(COORD{80, 300}, SMALL_RECT{0, c.top, 79, static_cast<SHORT>(c.top + 24)});
    ::SetConsoleCursorPosition(buffer_, COORD{4, static_cast<SHORT>(c.top + 2)});
    const std::unique_ptr<Display> display = MakeConsoleWindowDisplay(buffer_, [] { return std::int64_t{0}; });
    EXPECT_EQ(display->StartCursor(), (CellPosition{3, 5}));
    display->WriteCells(1, 1, "first", 5);
    display->WriteCells(25, 76, "last", 4);
    display->Flush();
    EXPECT_EQ(Shown(c.top + 1), Expected(1, L"first"));
    EXPECT_EQ(Shown(c.top + 25), Expected(76, L"last"));
    if (c.top > 0) {
      EXPECT_EQ(Shown(c.top), std::wstring(80, kUntouched)) << "the row above the window";
    }
    if (c.top + 25 < 300) {
      EXPECT_EQ(Shown(c.top + 26), std::wstring(80, kUntouched)) << "the row below the window";
    }
  }
}

// The console tells where its cursor really is. Row 24 is the bottom of the
// scrolling region: a start there scrolls nothing at the first use; a start
// on row 25, the row kept apart, scrolls rows 1 to 24 once and not row 25.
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
    const std::unique_ptr<Display> display = MakeConsoleWindowDisplay(buffer_, [] { return std::int64_t{0}; });
    NoOutput output;
    Console console(*display, output, true);
    console.PrintText("ab", false);
    console.EndConsole();
    const int cursorRow = std::min(c.startRow, 24);
    for (int row = 1; row <= 25; ++row) {
      std::wstring want(80, c.scrolls && row <= 24 ? L' ' : kUntouched);
      if (row == cursorRow) want.replace(6, 2, L"ab");
      EXPECT_EQ(Shown(kTop + row), want) << "window row " << row;
    }
    EXPECT_EQ(Shown(kTop), std::wstring(80, kUntouched)) << "the scroll reached above the window";
    EXPECT_EQ(CursorPlace().Y, kTop + cursorRow - 1);
    EXPECT_EQ(CursorPlace().X, 8);
  }
}

// A change of the window's size is noticed at the first operation a frame
// after the last reading, not before, and the whole screen is painted again
// in the top-left of the window as it is then, clipped to it.
TEST_F(ConsoleDisplayTest, FollowsAChangeOfTheWindowsSizeWithinAFrame) {
  Shape(COORD{80, 200}, SMALL_RECT{0, 10, 79, 34});
  std::int64_t now = 0;
  const std::unique_ptr<Display> display = MakeConsoleWindowDisplay(buffer_, [&now] { return now; });
  display->ClearRows(1, 25);
  display->WriteCells(1, 1, "top left", 8);
  display->WriteCells(20, 55, "row 20 to column 64", 19);
  display->WriteCells(25, 1, "row 25", 6);
  display->Flush();
  ASSERT_EQ(Shown(11), Expected(1, L"top left", L' '));

  // Narrower, shorter and further down, as a console may put it.
  SMALL_RECT smaller{0, 60, 59, 79};
  ASSERT_TRUE(::SetConsoleWindowInfo(buffer_, TRUE, &smaller));
  now += FramePacer::kFrameInterval - 1;
  display->WriteCells(2, 1, "early", 5);
  display->Flush();
  EXPECT_EQ(Shown(12), Expected(1, L"early", L' ')) << "the window is read again before a frame passed";
  EXPECT_EQ(Shown(61), std::wstring(80, kUntouched));

  now += 1;
  display->WriteCells(3, 1, "late", 4);
  display->Flush();
  // What a row of the new window must show: blanks and `text` from `column`
  // up to column 60, the cells beyond left as they were.
  const auto within = [](const std::wstring& text, int column) {
    std::wstring row = std::wstring(60, L' ') + std::wstring(20, kUntouched);
    row.replace(static_cast<std::size_t>(column - 1), std::min(text.size(), static_cast<std::size_t>(61 - column)),
                text.substr(0, static_cast<std::size_t>(61 - column)));
    return row;
  };
  EXPECT_EQ(Shown(61), within(L"top left", 1));
  EXPECT_EQ(Shown(62), within(L"early", 1));
  EXPECT_EQ(Shown(63), within(L"late", 1));
  EXPECT_EQ(Shown(80), within(L"row 20 to column 64", 55)) << "row 20, clipped to 60 columns";
  EXPECT_EQ(Shown(81), std::wstring(80, kUntouched)) << "row 25 does not fit the window";
  EXPECT_NE(display->UnshownNote(), "") << "row 25 and columns 61 on were drawn but not shown";
}

// A window taller than the screen: clearing the screen clears all of the
// window's rows, those below row 25 too, so that nothing shown before is
// left under the status screen; nothing is drawn outside the window.
TEST_F(ConsoleDisplayTest, ClearsAllOfAWindowTallerThanTheScreen) {
  constexpr SHORT kTop = 40;
  Shape(COORD{80, 200}, SMALL_RECT{0, kTop, 79, kTop + 29});
  const std::unique_ptr<Display> display = MakeConsoleWindowDisplay(buffer_, [] { return std::int64_t{0}; });
  NoOutput output;
  Console console(*display, output, true);
  console.ClearScreen();
  console.MoveCursor(25, 1);
  console.PrintText("row 25", false);
  console.EndConsole();
  for (int row = 1; row <= 30; ++row) {
    EXPECT_EQ(Shown(kTop + row), row == 25 ? Expected(1, L"row 25", L' ') : std::wstring(80, L' '))
        << "window row " << row;
  }
  EXPECT_EQ(Shown(kTop), std::wstring(80, kUntouched)) << "the row above the window";
  EXPECT_EQ(Shown(kTop + 31), std::wstring(80, kUntouched)) << "the row below the window";
}

}  // namespace
}  // namespace bw::platform
