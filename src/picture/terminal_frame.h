#pragma once

#include <cstdint>
#include <string>

#include "picture/cell_grid.h"
#include "picture/cursor.h"

namespace bw::picture {

/// What a terminal of `rows` by `columns` shows of the grid, as far as the
/// bytes sent to it tell, kept as a grid of its own. `Render` compares it
/// with the grid wanted and appends the ANSI/VT bytes that take the terminal
/// from the one to the other, for the part of the grid that fits (its
/// top-left corner), and only for what differs. Knows nothing of time or of
/// where the bytes go.
///
/// The bytes are printable text (each cell as its code page 437 glyph in
/// UTF-8), escape sequences and at most one BEL per frame; no other control
/// byte. The terminal's colours are never changed.
class TerminalFrame {
 public:
  /// A terminal whose content is unknown: nothing is taken as shown yet.
  TerminalFrame(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  /// A bell with the next frame; several before it ring once.
  void Bell() { bell_ = true; }
  /// From now on nothing is taken as shown: the next frame erases the whole
  /// terminal, paints every known cell and sets the cursor's visibility again
  /// (after a stop, when the shell drew over the screen, or at a new size).
  void Forget();
  /// Appends the bytes that make the terminal show `grid`, its cursor as
  /// `mode` says at `cursor`, and takes them as sent. Appends nothing when
  /// nothing differs.
  void Render(const CellGrid& grid, CellPosition cursor, CursorMode mode, std::string& out);
  /// Takes the grid as shown without sending anything: bytes that bypassed
  /// the frame put it there. The terminal's cursor is no longer known.
  void TakeAsShown(const CellGrid& grid);

 private:
  /// The terminal's cursor as far as the bytes sent so far tell, from 0.
  struct Cursor {
    int row = 0;
    int column = 0;
    bool known = false;
  };
  enum class Visibility { kUnknown, kHidden, kShown };
  class RowDiff;

  /// Whether erasing the terminal and drawing what `grid` holds on it is no
  /// longer than drawing over what it shows.
  bool EraseIsShorter(const CellGrid& grid) const;
  void PaintRow(const CellGrid& grid, int row, std::string& out);
  void PaintRange(const RowDiff& diff, int row, int from, int to, Cursor& cursor, std::string& out) const;
  void AppendReach(const RowDiff& diff, int row, int column, Cursor& cursor, std::string& out) const;
  /// The shortest of the cursor moves used, from `cursor` to (row, column), from 0.
  static std::string MoveBytes(const Cursor& cursor, int row, int column);
  void PlaceCursor(CellPosition position, std::string& out);

  int rows_;
  int columns_;
  /// What the terminal shows in its top-left `rows_` by `columns_` cells, as
  /// far as the bytes sent tell; a cell it may show anything in is unknown,
  /// as a grid's cell is before it is set. The cells beyond are never read.
  CellGrid shown_;
  /// The grid's count of clearings at the last frame.
  std::uint32_t clearings_ = 0;
  bool everRendered_ = false;
  bool eraseFirst_ = false;
  bool bell_ = false;
  Visibility visibility_ = Visibility::kUnknown;
  Cursor cursor_;
  // Scratch space reused from frame to frame: a row painted both ways.
  std::string rowPlain_;
  std::string rowErase_;
};

}  // namespace bw::picture
