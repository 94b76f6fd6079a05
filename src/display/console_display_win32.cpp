#include "display/console_display_win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "display/cp437.h"
#include "display/windowed_display.h"

namespace bw::platform {
namespace {

constexpr unsigned char kBlank = 0x20;

// The glyph of `byte` as one Windows character: every code page 437 glyph
// lies in the basic plane.
wchar_t WideGlyph(unsigned char byte) {
  const std::string_view utf8 = Cp437Glyph(byte);
  wchar_t wide = L' ';
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide, 1);
  return wide;
}

// What `console` tells of its buffer and window now; all zero when it tells nothing.
CONSOLE_SCREEN_BUFFER_INFO WindowInfo(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(console, &info)) info = CONSOLE_SCREEN_BUFFER_INFO{};
  return info;
}

// The window's size; the PC's 80 by 25 for a console that tells none.
WindowSize SizeOf(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (info.dwSize.X <= 0 || info.dwSize.Y <= 0 || rows <= 0 || columns <= 0)
    return {WindowedDisplay::kRows, WindowedDisplay::kColumns};
  return {rows, columns};
}

// The console's window as last read, and when: reading it is a call into the
// console (under wine a round trip to its server), which the operations of
// one frame must not each pay for.
struct WindowWatch {
  HANDLE console;
  FramePacer::Clock clock;
  CONSOLE_SCREEN_BUFFER_INFO info;
  std::int64_t readAt;

  // The window's size, when it was read again (at most once a frame).
  std::optional<WindowSize> SizeNow() {
    const std::int64_t now = clock();
    if (now - readAt < FramePacer::kFrameInterval) return std::nullopt;
    readAt = now;
    CONSOLE_SCREEN_BUFFER_INFO next{};
    if (!::GetConsoleScreenBufferInfo(console, &next)) return std::nullopt;
    info = next;
    return SizeOf(info);
  }
};

}  // namespace

// A console that tells nothing (the info stays zero) counts as the PC's 80 by 25.
ConsoleDisplay::ConsoleDisplay(HANDLE console) : ConsoleDisplay(console, WindowInfo(console)) {}

ConsoleDisplay::ConsoleDisplay(HANDLE console, const CONSOLE_SCREEN_BUFFER_INFO& info) : console_(console) {
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (info.dwSize.X > 0 && info.dwSize.Y > 0 && rows > 0 && columns > 0) {
    rows_ = rows;
    columns_ = columns;
    origin_ = {info.srWindow.Left, info.srWindow.Top};
    attributes_ = info.wAttributes;
    // Counted from the window, not from the buffer, whose rows above the
    // window hold what went before.
    const int row = info.dwCursorPosition.Y - origin_.Y + 1;
    const int column = info.dwCursorPosition.X - origin_.X + 1;
    if (row >= 1 && row <= rows_ && column >= 1 && column <= columns_) startCursor_ = {row, column};
  }
  ::GetConsoleCursorInfo(console_, &cursorShape_);
  for (int byte = 0; byte < 256; ++byte) glyphs_[byte] = WideGlyph(static_cast<unsigned char>(byte));
  cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), kBlank);
  damageFirst_.assign(static_cast<std::size_t>(rows_), columns_ + 1);
  damageLast_.assign(static_cast<std::size_t>(rows_), 0);
  span_.reserve(static_cast<std::size_t>(columns_));
}

ConsoleDisplay::~ConsoleDisplay() { WritePending(); }

void ConsoleDisplay::WriteCells(int row, int column, const char* bytes, std::size_t count) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  count = std::min(count, static_cast<std::size_t>(columns_ - column + 1));
  if (count == 0) return;
  std::memcpy(Row(row) + (column - 1), bytes, count);
  Damage(row, column, column + static_cast<int>(count) - 1);
  Changed();
}

void ConsoleDisplay::ClearRows(int firstRow, int lastRow) {
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, rows_);
  for (int row = firstRow; row <= lastRow; ++row) {
    std::memset(Row(row), kBlank, static_cast<std::size_t>(columns_));
    Damage(row, 1, columns_);
  }
  Changed();
}

// The cells move in memory and the moved rows are written again in full: at
// most a screenful of cells in one frame, which the console takes in one call
// per row, cheaper than keeping its own scrolling in step.
void ConsoleDisplay::ScrollUp(int firstRow, int lastRow) {
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, rows_);
  if (firstRow > lastRow) return;
  const std::size_t width = static_cast<std::size_t>(columns_);
  if (lastRow > firstRow)
    std::memmove(Row(firstRow), Row(firstRow + 1), width * static_cast<std::size_t>(lastRow - firstRow));
  std::memset(Row(lastRow), kBlank, width);
  for (int row = firstRow; row <= lastRow; ++row) Damage(row, 1, columns_);
  Changed();
}

void ConsoleDisplay::Bell() {
  bell_ = true;
  pending_ = true;
  Changed();
}

void ConsoleDisplay::HideCursor() {
  CONSOLE_CURSOR_INFO hidden = cursorShape_;
  hidden.bVisible = FALSE;
  ::SetConsoleCursorInfo(console_, &hidden);
}

// In the shape it had at start.
void ConsoleDisplay::ShowCursor(CellPosition position) {
  WritePending();
  PlaceCursor(position);
  CONSOLE_CURSOR_INFO shown = cursorShape_;
  shown.bVisible = TRUE;
  ::SetConsoleCursorInfo(console_, &shown);
}

void ConsoleDisplay::Flush() { WritePending(); }

void ConsoleDisplay::Detach(CellPosition position) {
  WritePending();
  PlaceCursor(position);
  detached_ = true;
}

void ConsoleDisplay::Damage(int row, int firstColumn, int lastColumn) {
  if (detached_) return;
  const std::size_t index = static_cast<std::size_t>(row - 1);
  damageFirst_[index] = std::min(damageFirst_[index], firstColumn);
  damageLast_[index] = std::max(damageLast_[index], lastColumn);
  pending_ = true;
}

// Only operations that leave something to write count towards the pace.
void ConsoleDisplay::Changed() {
  if (pending_ && pacer_.FrameDue()) WriteFrame();
}

void ConsoleDisplay::WritePending() {
  if (!pending_) return;
  pacer_.FrameOutOfTurn();
  WriteFrame();
}

void ConsoleDisplay::WriteFrame() {
  for (int row = 1; row <= rows_; ++row) {
    const std::size_t index = static_cast<std::size_t>(row - 1);
    const int first = damageFirst_[index];
    const int last = damageLast_[index];
    if (first > last) continue;
    span_.clear();
    const unsigned char* cells = Row(row);
    for (int column = first; column <= last; ++column) {
      CHAR_INFO cell{};
      cell.Char.UnicodeChar = glyphs_[cells[column - 1]];
      cell.Attributes = attributes_;
      span_.push_back(cell);
    }
    const SHORT top = static_cast<SHORT>(origin_.Y + row - 1);
    SMALL_RECT target{static_cast<SHORT>(origin_.X + first - 1), top, static_cast<SHORT>(origin_.X + last - 1), top};
    ::WriteConsoleOutputW(console_, span_.data(), COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0}, &target);
    damageFirst_[index] = columns_ + 1;
    damageLast_[index] = 0;
  }
  if (bell_) {
    // The console sounds BEL itself and moves nothing for it.
    DWORD written = 0;
    ::WriteConsoleW(console_, L"\a", 1, &written, nullptr);
    bell_ = false;
  }
  pending_ = false;
}

// Column 81, a full row, shows the cursor in the last column.
void ConsoleDisplay::PlaceCursor(CellPosition position) {
  const int row = std::clamp(position.row, 1, rows_);
  const int column = std::clamp(position.column, 1, columns_);
  ::SetConsoleCursorPosition(
      console_, COORD{static_cast<SHORT>(origin_.X + column - 1), static_cast<SHORT>(origin_.Y + row - 1)});
}

std::unique_ptr<Display> MakeConsoleWindowDisplay(HANDLE console, FramePacer::Clock clock) {
  auto watch = std::make_shared<WindowWatch>();
  watch->console = console;
  watch->info = WindowInfo(console);
  watch->readAt = clock();
  watch->clock = std::move(clock);
  // Each view is the window as last read: the first one as it was at start,
  // with the cursor where it stood; a later one after a change of its size.
  return std::make_unique<WindowedDisplay>(
      SizeOf(watch->info),
      [watch](int, int) -> std::unique_ptr<Display> {
        return std::make_unique<ConsoleDisplay>(watch->console, watch->info);
      },
      [watch]() { return watch->SizeNow(); });
}

}  // namespace bw::platform
