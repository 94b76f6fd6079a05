#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

namespace bw::platform {

/// A position on the display, both counted from 1.
struct CellPosition {
  int row = 1;
  int column = 1;
  bool operator==(const CellPosition&) const = default;
};

/// Writes `position` as "(row, column)", as test failures and notes show it.
std::ostream& operator<<(std::ostream& out, const CellPosition& position);

/// A text display of character cells, as the PC has one: each cell holds a
/// character byte shown in the PC character set, in the normal colours. Rows
/// and columns count from 1; callers keep every write inside the grid.
class Display {
 public:
  virtual ~Display() = default;
  /// The size found at start; it does not follow later changes.
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
  /// Where the display's own cursor stood at start.
  virtual CellPosition StartCursor() const = 0;
  /// Puts `count` bytes into the cells of `row` from `column` on, all within that row.
  virtual void WriteCells(int row, int column, const char* bytes, std::size_t count) = 0;
  /// Blanks every cell of rows `firstRow` to `lastRow`.
  virtual void ClearRows(int firstRow, int lastRow) = 0;
  /// Moves rows `firstRow`+1 to `lastRow` up one row; the old `firstRow` is
  /// lost and `lastRow` becomes blank. Other rows are not touched.
  virtual void ScrollUp(int firstRow, int lastRow) = 0;
  /// Sounds the bell.
  virtual void Bell() = 0;
  /// Hides the display's own cursor.
  virtual void HideCursor() = 0;
  /// Shows the display's own cursor again, at `position`.
  virtual void ShowCursor(CellPosition position) = 0;
  /// Shows at once whatever has been written but not yet shown.
  virtual void Flush() = 0;

  /// How the display takes cells that a writer could hold back, since a later
  /// write of the same cells replaces them (a field drawn again for every
  /// line): asked once for each such write.
  enum class Pace {
    kNow,    ///< every write is wanted as it comes
    kLater,  ///< no frame is due: what is held back may stay held, and the
             ///< writer may leave out its asks for a few held writes
    kDue,    ///< a frame is due: write what is held back, then Flush
  };
  virtual Pace HeldCellsPace() { return Pace::kNow; }
  /// Asked once after each kLater: how many more asks the display would
  /// answer with kLater without looking at its clock, which the writer may
  /// leave out. The display counts them as made, so that the next ask comes
  /// when it would look anyway.
  virtual int HeldAsksToLeaveOut() { return 0; }
  /// Before output that bypasses the display: shows what is pending, leaves
  /// the hardware cursor at `position`, and from then on redraws no cell.
  virtual void Detach(CellPosition position) = 0;
  /// After the end, one line for people when drawn cells could not be shown
  /// (a terminal smaller than the screen); empty when all of it was visible.
  virtual std::string UnshownNote() const { return {}; }
};

}  // namespace bw::platform
