#pragma once

#include <string>

#include "picture/cell_grid.h"

namespace bw::picture {

/// A terminal's size, in rows and columns.
struct WindowSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const WindowSize&) const = default;
};

/// The 80 by 25 grid on a window of any size: the window shows its top-left
/// corner, clipped to what fits. What the run does never depends on the
/// window, which on a PC was a mode the user chose and here is an accident of
/// the moment. This keeps what a note for people needs: whether drawn cells
/// lay outside the window, and whether they still did at the end.
class WindowClip {
 public:
  explicit WindowClip(WindowSize window) { Resize(window); }

  /// The window's size, and the part of the grid it shows.
  WindowSize Window() const { return window_; }
  int VisibleRows() const { return visibleRows_; }
  int VisibleColumns() const { return visibleColumns_; }
  bool ShowsAll() const { return visibleRows_ == CellGrid::kRows && visibleColumns_ == CellGrid::kColumns; }

  void Resize(WindowSize window);
  /// At each presentation: notes the drawn cells (known, not blank) that lie
  /// outside the window.
  void Note(const CellGrid& grid);

  /// One line for people when drawn cells could not be shown: the size that
  /// hid them, the size that shows them all, and whether that held at the
  /// end or only for part of the run. Empty when everything drawn was visible.
  std::string UnshownNote() const;

 private:
  WindowSize window_;
  int visibleRows_ = 0;
  int visibleColumns_ = 0;
  /// The bottom row and the right column of what the last noted grid held
  /// drawn (known, not blank).
  int drawnRows_ = 0;
  int drawnColumns_ = 0;
  bool unshownEver_ = false;
  bool unshownAtLast_ = false;
  WindowSize smallest_;
};

}  // namespace bw::picture
