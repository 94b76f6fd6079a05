#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "display/display.h"
#include "display/frame_pacer.h"

namespace bw::platform {

/// A Windows console screen buffer as the display: its window is the grid of
/// cells, which are written directly as the PC's are (WriteConsoleOutputW,
/// each byte as its code page 437 glyph, in the colours the console had at
/// start). Cells are kept in memory and only the rows' changed spans are
/// written, paced by a FramePacer on the steady clock while drawing goes on,
/// and at once on Flush, Detach and ShowCursor. Nothing is written before the first
/// operation; a cell the program never set is never written.
class ConsoleDisplay final : public Display {
 public:
  /// The display on `console`, a screen buffer, of the size of its window now
  /// (80 by 25 when it tells none), the cursor where it stands.
  explicit ConsoleDisplay(HANDLE console);
  /// The same on the window that `info`, read from `console`, tells of: its
  /// top-left cell is the display's first, wherever the window lies in a
  /// buffer that may be much taller, and the start cursor is counted from it.
  ConsoleDisplay(HANDLE console, const CONSOLE_SCREEN_BUFFER_INFO& info);
  /// Writes what is still pending.
  ~ConsoleDisplay() override;
  ConsoleDisplay(const ConsoleDisplay&) = delete;
  ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  CellPosition StartCursor() const override { return startCursor_; }
  void WriteCells(int row, int column, const char* bytes, std::size_t count) override;
  void ClearRows(int firstRow, int lastRow) override;
  void ScrollUp(int firstRow, int lastRow) override;
  void Bell() override;
  void HideCursor() override;
  void ShowCursor(CellPosition position) override;
  void Flush() override;
  void Detach(CellPosition position) override;

 private:
  unsigned char* Row(int row) {
    return &cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_)];
  }
  void Damage(int row, int firstColumn, int lastColumn);
  void Changed();
  void WritePending();
  void WriteFrame();
  void PlaceCursor(CellPosition position);

  HANDLE console_;
  int rows_ = 25;
  int columns_ = 80;
  COORD origin_{0, 0};
  WORD attributes_ = 7;
  CONSOLE_CURSOR_INFO cursorShape_{25, TRUE};
  CellPosition startCursor_;
  wchar_t glyphs_[256];
  std::vector<unsigned char> cells_;
  /// Per row, the columns (from 1) that were changed since the last frame;
  /// first > last when none.
  std::vector<int> damageFirst_;
  std::vector<int> damageLast_;
  bool pending_ = false;
  bool bell_ = false;
  bool detached_ = false;
  FramePacer pacer_{SteadyClock()};
  std::vector<CHAR_INFO> span_;
};

/// The PC's 80 by 25 screen (a WindowedDisplay) on `console`, in the top-left
/// corner of its window as the window is at start. The window's rectangle is
/// read again at most once per FramePacer::kFrameInterval of `clock`, before
/// an operation; when its size has changed, the next operation paints the
/// whole screen again in the top-left of the window as it is then.
std::unique_ptr<Display> MakeConsoleWindowDisplay(HANDLE console, FramePacer::Clock clock);

}  // namespace bw::platform
