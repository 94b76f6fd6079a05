#pragma once

#include <string>

#include "picture/cell_grid.h"
#include "picture/cursor.h"

namespace bw::platform {

/// Where the screen is shown: a terminal, the Windows console, a window of
/// any size onto the 80 by 25 grid. It shows what it is handed, when it is
/// handed it: when to present is the console's choice, never the display's.
class Display {
 public:
  virtual ~Display() = default;
  /// Where the display's own cursor stood at start.
  virtual picture::CellPosition StartCursor() const = 0;
  /// Puts into `grid` the cells the display shows at start, where it can
  /// tell them, so that a scroll before the first clearing moves them as the
  /// PC's screen would. A terminal cannot tell (it would have to be asked,
  /// and nothing is sent before the first presentation): its cells stay
  /// unknown, and a display never paints those.
  virtual void StartCells(picture::CellGrid& grid) const { (void)grid; }
  /// Makes the display show `grid` (as much of it as fits), sending only what
  /// differs from what it shows; its cursor as `mode` says, at `cursor`. The
  /// first presentation hides the display's cursor. Cells that `grid` does
  /// not know are never painted.
  virtual void Present(const picture::CellGrid& grid, picture::CellPosition cursor, picture::CursorMode mode) = 0;
  /// A bell, sounded with the next presentation.
  virtual void Bell() = 0;
  /// After bytes that bypassed the display (the report, the key prompt):
  /// `grid` holds them where the display shows them, and is taken as shown
  /// without sending anything; a later repaint keeps them.
  virtual void TakeAsShown(const picture::CellGrid& grid) = 0;
  /// After the end, one line for people when drawn cells could not be shown
  /// (a window smaller than the screen); empty when all of it was visible.
  virtual std::string UnshownNote() const { return {}; }
};

}  // namespace bw::platform
