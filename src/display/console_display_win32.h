#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "display/display.h"
#include "picture/cell_grid.h"
#include "picture/window_clip.h"

namespace bw::platform {

/// A Windows console screen buffer as the display. The grid's cells are
/// written into the console's own cells as the PC's were (WriteConsoleOutputW,
/// each byte as its code page 437 glyph, in the colours the console had at
/// start), the grid's top-left corner in the top-left of the console's window
/// and clipped to it. At each presentation only the cells that differ from
/// what the console shows are written: of each row, the span from its first
/// to its last changed cell, broken at any cell the grid does not know,
/// which is never written.
///
/// The window is read at each presentation. The screen stays where it was
/// drawn while the window only moves (the user scrolling back through the
/// buffer), and is painted anew in the top-left of the window as it is when
/// its size has changed.
class ConsoleDisplay final : public Display {
 public:
  /// The display on `console`, a screen buffer, as it is now: its window (80
  /// by 25 when it tells none), its colours, its cursor and the cursor's
  /// shape. Writes nothing before the first presentation.
  explicit ConsoleDisplay(HANDLE console);
  ConsoleDisplay(const ConsoleDisplay&) = delete;
  ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

  /// Counted from the window's top-left corner; the top-left itself when the
  /// cursor stood outside the window.
  picture::CellPosition StartCursor() const override { return startCursor_; }
  void Present(const picture::CellGrid& grid, picture::CellPosition cursor, picture::CursorMode mode) override;
  void Bell() override { bell_ = true; }
  void TakeAsShown(const picture::CellGrid& grid) override;
  std::string UnshownNote() const override { return clip_.UnshownNote(); }

 private:
  enum class Visibility { kUnknown, kHidden, kShown };

  void FollowWindow();
  void ClearWindow();
  void PaintRow(const picture::CellGrid& grid, int row);
  void WriteSpan(const unsigned char* cells, int row, int first, int last);
  void PlaceCursor(picture::CellPosition position);

  HANDLE console_;
  /// The window as last read: where the grid's top-left corner lies in the
  /// buffer, and the whole window's rectangle, which a clearing blanks.
  SMALL_RECT window_{0, 0, picture::CellGrid::kColumns - 1, picture::CellGrid::kRows - 1};
  COORD bufferSize_{picture::CellGrid::kColumns, picture::CellGrid::kRows};
  picture::WindowClip clip_;
  WORD attributes_ = 7;
  CONSOLE_CURSOR_INFO cursorShape_{25, TRUE};
  picture::CellPosition startCursor_;
  /// What the console shows of the grid's cells within the window, as far
  /// as this display wrote it, a cell it did not write unknown as in any
  /// grid: the only other copy of the cells, since it stands for the
  /// console's own. The cells beyond the window are never read.
  picture::CellGrid shown_;
  /// The grid's count of clearings at the last presentation.
  std::uint32_t clearings_ = 0;
  bool repaint_ = false;
  bool bell_ = false;
  Visibility visibility_ = Visibility::kUnknown;
  std::array<wchar_t, 256> glyphs_;
  std::array<CHAR_INFO, picture::CellGrid::kColumns> span_;
};

}  // namespace bw::platform
