#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"

namespace bw::platform {

/// What a terminal should show and what it was last sent: its cells, its
/// cursor, the bell. `Render` appends the ANSI/VT bytes that take the terminal
/// from what it was sent to what it should show, for what changed only. Knows
/// nothing of time or of where the bytes go.
///
/// The bytes are printable text (each cell as its code page 437 glyph in
/// UTF-8), escape sequences and at most one BEL per frame; no other control
/// byte. The terminal's colours are never changed, so cells show in its
/// default colours.
class TerminalFrame {
 public:
  /// A grid of `rows` by `columns` whose content on the terminal is unknown:
  /// a cell the program never sets is never sent.
  TerminalFrame(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  /// As on Display. Writes outside the grid are cut off; once detached, cell
  /// operations change nothing.
  void WriteCells(int row, int column, const char* bytes, std::size_t count);
  void ClearRows(int firstRow, int lastRow);
  void ScrollUp(int firstRow, int lastRow);
  /// A bell with the next frame; several before it ring once.
  void Bell();
  void HideCursor();
  /// The next frame ends with the cursor shown at `position` (kept inside the grid).
  void ShowCursor(CellPosition position);
  /// The next frame sends the cells still pending and leaves the terminal's
  /// cursor at `position`; after it no cell is drawn again, and only the
  /// cursor and the bell are sent.
  void Detach(CellPosition position);

  /// Whether something waits to be rendered.
  bool Pending() const;
  /// Appends the bytes of everything that changed since the last Render, and
  /// takes them as sent. Appends nothing when nothing changed.
  void Render(std::string& out);

 private:
  using Cell = std::uint16_t;
  /// A cell whose content is not known: on the terminal, what was there
  /// before the program; as wanted, a cell the program never set.
  static constexpr Cell kUnknown = 0x100;
  static constexpr Cell kBlank = 0x20;

  /// The terminal's cursor as far as the bytes sent so far tell, from 0.
  struct Cursor {
    int row = 0;
    int column = 0;
    bool known = false;
  };
  enum class Visibility { kUnknown, kHidden, kShown };
  /// Rows `first` to `last` (from 0) scrolled up `count` times.
  struct Scroll {
    int first;
    int last;
    int count;
  };

  Cell* WantedRow(int row) { return &wanted_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_)]; }
  void Damage(int row, int firstColumn, int lastColumn);
  bool WantedFullyKnown();
  void PaintCells(std::string& out);
  void PaintDamage(std::vector<Cell>& sent, Cursor& cursor, std::string& out);
  void PaintRow(int row, Cell* sent, Cursor& cursor, std::string& out);
  void PaintRange(int row, int from, int to, Cell* sent, Cursor& cursor, std::string& out) const;
  void AppendReach(int row, int column, const Cell* want, const Cell* sent, Cursor& cursor, std::string& out) const;
  /// The shortest of the cursor moves used, from `cursor` to (row, column), from 0.
  static std::string MoveBytes(const Cursor& cursor, int row, int column);
  void SendScroll(const Scroll& scroll, std::vector<Cell>& sent, Cursor& cursor, std::string& out) const;
  void PlaceCursor(CellPosition position, std::string& out);

  int rows_;
  int columns_;
  std::vector<Cell> wanted_;
  std::vector<Cell> sent_;
  /// Per row, the columns that may differ from what was sent; first > last when none.
  std::vector<int> damageFirst_;
  std::vector<int> damageLast_;
  bool dirty_ = false;
  /// The whole screen was cleared since the last frame: every row is damaged
  /// from end to end, so erasing the terminal and drawing what is not blank is an option.
  bool fullClear_ = false;
  /// Scrolls since the last frame (or since a full clear), in order; cut off
  /// at a bound, after which the terminal is brought up to date by drawing.
  std::vector<Scroll> scrolls_;
  bool scrollsLost_ = false;
  bool mayHoldUnknown_ = true;
  bool bell_ = false;
  Visibility wantedVisibility_ = Visibility::kUnknown;
  Visibility sentVisibility_ = Visibility::kUnknown;
  bool placeCursor_ = false;
  CellPosition cursorPlace_;
  bool detachPending_ = false;
  CellPosition detachPlace_;
  bool detached_ = false;
  Cursor cursor_;
  // Scratch space reused from frame to frame.
  std::vector<Cell> candidateSent_;
  std::vector<Cell> rowSent_;
  std::string candidateOut_;
  std::string rowPlain_;
  std::string rowErase_;
};

}  // namespace bw::platform
