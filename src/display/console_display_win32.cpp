#include "display/console_display_win32.h"

#include <algorithm>
#include <string_view>

#include "picture/cp437.h"

namespace bw::platform {
namespace {

// The glyph of `byte` as one Windows character: every code page 437 glyph
// lies in the basic plane.
wchar_t WideGlyph(unsigned char byte) {
  const std::string_view utf8 = picture::Cp437Glyph(byte);
  wchar_t wide = L' ';
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide, 1);
  return wide;
}

picture::WindowSize SizeOf(const SMALL_RECT& window) {
  return {window.Bottom - window.Top + 1, window.Right - window.Left + 1};
}

// What `console` tells of its buffer and window now, when it tells something usable.
bool ReadInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO& info) {
  if (!::GetConsoleScreenBufferInfo(console, &info)) return false;
  const picture::WindowSize size = SizeOf(info.srWindow);
  return info.dwSize.X > 0 && info.dwSize.Y > 0 && size.rows > 0 && size.columns > 0;
}

}  // namespace

ConsoleDisplay::ConsoleDisplay(HANDLE console)
    : console_(console), clip_(picture::WindowSize{picture::CellGrid::kRows, picture::CellGrid::kColumns}) {
  if (CONSOLE_SCREEN_BUFFER_INFO info{}; ReadInfo(console_, info)) {
    window_ = info.srWindow;
    bufferSize_ = info.dwSize;
    attributes_ = info.wAttributes;
    clip_.Resize(SizeOf(window_));
    // Counted from the window, not from the buffer, whose rows above the
    // window hold what went before.
    const int row = info.dwCursorPosition.Y - window_.Top + 1;
    const int column = info.dwCursorPosition.X - window_.Left + 1;
    const picture::WindowSize size = clip_.Window();
    if (row >= 1 && row <= size.rows && column >= 1 && column <= size.columns) startCursor_ = {row, column};
  }
  ::GetConsoleCursorInfo(console_, &cursorShape_);
  for (int byte = 0; byte < 256; ++byte)
    glyphs_[static_cast<std::size_t>(byte)] = WideGlyph(static_cast<unsigned char>(byte));
}

// A window that changed its size shows the old content as the console kept
// or rewrapped it, so nothing it shows is trusted any more. One that only
// moved keeps the screen where it was drawn: the user scrolled back through
// the buffer, and the screen is not drawn over what they look at.
void ConsoleDisplay::FollowWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!ReadInfo(console_, info)) return;
  bufferSize_ = info.dwSize;
  const picture::WindowSize size = SizeOf(info.srWindow);
  if (size == clip_.Window()) return;
  window_ = info.srWindow;
  clip_.Resize(size);
  shown_ = picture::CellGrid();
  repaint_ = true;
}

void ConsoleDisplay::Present(const picture::CellGrid& grid, picture::CellPosition cursor, picture::CursorMode mode) {
  FollowWindow();
  clip_.Note(grid);
  // Hidden first, so that the drawing does not show a cursor standing about.
  if (mode != picture::CursorMode::kShown && visibility_ != Visibility::kHidden) {
    CONSOLE_CURSOR_INFO hidden = cursorShape_;
    hidden.bVisible = FALSE;
    ::SetConsoleCursorInfo(console_, &hidden);
    visibility_ = Visibility::kHidden;
  }
  // A clearing blanks the whole window, beyond the grid too on a larger
  // one, as the PC's screen was all there was. So does the painting anew of
  // a grid cleared before; one never cleared leaves what the grid does not
  // know as it stands.
  if (grid.Clearings() != clearings_ || (repaint_ && grid.AllKnown())) ClearWindow();
  clearings_ = grid.Clearings();
  repaint_ = false;
  for (int row = 1; row <= clip_.VisibleRows(); ++row) PaintRow(grid, row);
  if (bell_) {
    // The console sounds BEL itself, and writes and moves nothing for it.
    DWORD written = 0;
    ::WriteConsoleW(console_, L"\a", 1, &written, nullptr);
    bell_ = false;
  }
  if (mode != picture::CursorMode::kHidden) PlaceCursor(cursor);
  if (mode == picture::CursorMode::kShown && visibility_ != Visibility::kShown) {
    // In the shape it had at start.
    CONSOLE_CURSOR_INFO shown = cursorShape_;
    shown.bVisible = TRUE;
    ::SetConsoleCursorInfo(console_, &shown);
    visibility_ = Visibility::kShown;
  }
}

void ConsoleDisplay::TakeAsShown(const picture::CellGrid& grid) {
  shown_ = grid;
  clearings_ = grid.Clearings();
}

// In the colours found at start. A window as wide as the buffer is one run
// of cells; any other is cleared row by row.
void ConsoleDisplay::ClearWindow() {
  const picture::WindowSize size = clip_.Window();
  DWORD done = 0;
  if (window_.Left == 0 && size.columns == bufferSize_.X) {
    const DWORD cells = static_cast<DWORD>(size.rows) * static_cast<DWORD>(size.columns);
    ::FillConsoleOutputCharacterW(console_, L' ', cells, COORD{0, window_.Top}, &done);
    ::FillConsoleOutputAttribute(console_, attributes_, cells, COORD{0, window_.Top}, &done);
  } else {
    for (SHORT row = window_.Top; row <= window_.Bottom; ++row) {
      const COORD at{window_.Left, row};
      ::FillConsoleOutputCharacterW(console_, L' ', static_cast<DWORD>(size.columns), at, &done);
      ::FillConsoleOutputAttribute(console_, attributes_, static_cast<DWORD>(size.columns), at, &done);
    }
  }
  for (int row = 1; row <= clip_.VisibleRows(); ++row)
    shown_.Blank(row, 1, static_cast<std::size_t>(clip_.VisibleColumns()));
}

// Rewriting the unchanged cells between two changes costs the console
// nothing it shows, and one call a row costs less than one a change; a cell
// the grid does not know is never written, so it cuts the span.
void ConsoleDisplay::PaintRow(const picture::CellGrid& grid, int row) {
  const unsigned char* cells = grid.Row(row);
  const unsigned char* shown = shown_.Row(row);
  const int columns = clip_.VisibleColumns();
  const bool allKnown = grid.AllKnown();
  // Whether the console shows the cell as the grid holds it.
  auto same = [&](int column) { return cells[column - 1] == shown[column - 1] && shown_.Known(row, column); };
  int column = 1;
  while (column <= columns) {
    if (same(column) || !(allKnown || grid.Known(row, column))) {
      ++column;
      continue;
    }
    const int first = column;
    int last = column;
    for (++column; column <= columns && (allKnown || grid.Known(row, column)); ++column) {
      if (!same(column)) last = column;
    }
    WriteSpan(cells, row, first, last);
  }
}

void ConsoleDisplay::WriteSpan(const unsigned char* cells, int row, int first, int last) {
  for (int column = first; column <= last; ++column) {
    CHAR_INFO& cell = span_[static_cast<std::size_t>(column - first)];
    cell.Char.UnicodeChar = glyphs_[cells[column - 1]];
    cell.Attributes = attributes_;
  }
  shown_.Write(row, first, reinterpret_cast<const char*>(cells) + first - 1,
               static_cast<std::size_t>(last - first + 1));
  const auto top = static_cast<SHORT>(window_.Top + row - 1);
  SMALL_RECT target{static_cast<SHORT>(window_.Left + first - 1), top, static_cast<SHORT>(window_.Left + last - 1),
                    top};
  ::WriteConsoleOutputW(console_, span_.data(), COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0}, &target);
}

// Within the part of the grid the window shows.
void ConsoleDisplay::PlaceCursor(picture::CellPosition position) {
  const int row = std::clamp(position.row, 1, clip_.VisibleRows());
  const int column = std::clamp(position.column, 1, clip_.VisibleColumns());
  ::SetConsoleCursorPosition(
      console_, COORD{static_cast<SHORT>(window_.Left + column - 1), static_cast<SHORT>(window_.Top + row - 1)});
}

}  // namespace bw::platform
