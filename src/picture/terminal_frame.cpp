#include "picture/terminal_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "picture/cp437.h"

namespace bw::picture {
namespace {

// Octal escapes, since a hexadecimal one would swallow a following letter A to F.
constexpr const char* kHideCursor = "\033[?25l";
constexpr const char* kShowCursor = "\033[?25h";
constexpr const char* kEraseScreen = "\033[H\033[2J";
constexpr const char* kEraseToEndOfLine = "\033[K";
constexpr char kBell = '\a';

void AppendNumber(int value, std::string& out) {
  char digits[12];
  int size = 0;
  do {
    digits[size++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (size > 0) out += digits[--size];
}

// A relative cursor move; the count is left out when it is 1.
void AppendStep(int count, char final, std::string& out) {
  out += "\033[";
  if (count != 1) AppendNumber(count, out);
  out += final;
}

// Cursor position; the column is left out when it is the first, and both when
// the target is the top left corner.
void AppendPosition(int row, int column, std::string& out) {
  out += "\033[";
  if (row != 0 || column != 0) AppendNumber(row + 1, out);
  if (column != 0) {
    out += ';';
    AppendNumber(column + 1, out);
  }
  out += 'H';
}

}  // namespace

// One row of the grid wanted beside the same row as the terminal shows it.
// A cell is changed where the grid knows it and the terminal does not show
// it; one the grid does not know is never painted.
class TerminalFrame::RowDiff {
 public:
  RowDiff(const CellGrid& wanted, const CellGrid& shown, int row)
      : wanted_(wanted),
        shown_(shown),
        want_(wanted.Row(row)),
        has_(shown.Row(row)),
        row_(row),
        bothKnown_(wanted.AllKnown() && shown.AllKnown()) {}

  unsigned char Want(int c) const { return want_[c]; }
  bool WantKnown(int c) const { return wanted_.Known(row_, c + 1); }
  bool Changed(int c) const {
    if (bothKnown_) return want_[c] != has_[c];
    return WantKnown(c) && (!shown_.Known(row_, c + 1) || want_[c] != has_[c]);
  }
  /// Known on both sides and the same: may be written again as it is.
  bool Same(int c) const {
    if (bothKnown_) return want_[c] == has_[c];
    return WantKnown(c) && shown_.Known(row_, c + 1) && want_[c] == has_[c];
  }
  bool WantsBlank(int c) const { return want_[c] == CellGrid::kBlank && WantKnown(c); }
  bool BothKnown() const { return bothKnown_; }

 private:
  const CellGrid& wanted_;
  const CellGrid& shown_;
  const unsigned char* want_;
  const unsigned char* has_;
  int row_;
  bool bothKnown_;
};

TerminalFrame::TerminalFrame(int rows, int columns)
    : rows_(std::clamp(rows, 1, CellGrid::kRows)), columns_(std::clamp(columns, 1, CellGrid::kColumns)) {}

void TerminalFrame::Forget() {
  shown_ = CellGrid();
  eraseFirst_ = true;
  cursor_.known = false;
  // The shell shows its cursor while the program is stopped.
  visibility_ = Visibility::kUnknown;
}

void TerminalFrame::TakeAsShown(const CellGrid& grid) {
  shown_ = grid;
  clearings_ = grid.Clearings();
  everRendered_ = true;
  cursor_.known = false;
}

bool TerminalFrame::EraseIsShorter(const CellGrid& grid) const {
  std::size_t toBlank = 0;
  std::size_t drawn = 0;
  for (int row = 1; row <= rows_; ++row) {
    const unsigned char* want = grid.Row(row);
    const unsigned char* has = shown_.Row(row);
    for (int column = 1; column <= columns_; ++column) {
      const bool wantKnown = grid.Known(row, column);
      const bool hasKnown = shown_.Known(row, column);
      const bool differ = wantKnown != hasKnown || (wantKnown && want[column - 1] != has[column - 1]);
      toBlank += differ ? 1 : 0;
      drawn += wantKnown && want[column - 1] != CellGrid::kBlank ? 1 : 0;
    }
  }
  return drawn <= toBlank;
}

void TerminalFrame::Render(const CellGrid& grid, CellPosition cursor, CursorMode mode, std::string& out) {
  // Hidden first, so that the drawing does not show a cursor running about.
  if (mode != CursorMode::kShown && visibility_ != Visibility::kHidden) {
    out += kHideCursor;
    visibility_ = Visibility::kHidden;
  }
  // A clearing of the whole grid clears the whole terminal, also what lies
  // beyond the grid on a larger one, when erasing is no longer than drawing
  // the blanks over what was sent.
  if (!everRendered_ || grid.Clearings() != clearings_) {
    if (grid.Clearings() != clearings_ && (!everRendered_ || EraseIsShorter(grid))) eraseFirst_ = true;
    clearings_ = grid.Clearings();
    everRendered_ = true;
  }
  if (eraseFirst_) {
    out += kEraseScreen;
    shown_.Clear();
    cursor_ = {0, 0, true};
    eraseFirst_ = false;
  }
  const bool bothKnown = grid.AllKnown() && shown_.AllKnown();
  const auto width = static_cast<std::size_t>(columns_);
  for (int r = 0; r < rows_; ++r) {
    // Most rows are as shown at most frames: they are passed over in one
    // comparison of their bytes.
    if (bothKnown && std::memcmp(grid.Row(r + 1), shown_.Row(r + 1), width) == 0) continue;
    PaintRow(grid, r, out);
  }
  if (bell_) {
    out += kBell;
    bell_ = false;
  }
  if (mode != CursorMode::kHidden) PlaceCursor(cursor, out);
  if (mode == CursorMode::kShown && visibility_ != Visibility::kShown) {
    out += kShowCursor;
    visibility_ = Visibility::kShown;
  }
}

void TerminalFrame::PaintRow(const CellGrid& grid, int row, std::string& out) {
  const RowDiff diff(grid, shown_, row + 1);
  int last = columns_ - 1;
  while (last >= 0 && !diff.Changed(last)) --last;
  if (last < 0) return;
  int first = 0;
  while (!diff.Changed(first)) ++first;

  // Where the row is blank to its end, one erase may replace the blanks.
  int tail = columns_;
  while (tail > 0 && diff.WantsBlank(tail - 1)) --tail;
  int eraseAt = std::max(tail, first);
  while (eraseAt <= last && !diff.Changed(eraseAt)) ++eraseAt;
  if (eraseAt > last) {
    PaintRange(diff, row, first, last, cursor_, out);
  } else {
    Cursor plainCursor = cursor_;
    rowPlain_.clear();
    PaintRange(diff, row, first, last, plainCursor, rowPlain_);

    Cursor eraseCursor = cursor_;
    rowErase_.clear();
    PaintRange(diff, row, first, eraseAt - 1, eraseCursor, rowErase_);
    if (!eraseCursor.known || eraseCursor.row != row || eraseCursor.column != eraseAt) {
      rowErase_ += MoveBytes(eraseCursor, row, eraseAt);
      eraseCursor = {row, eraseAt, true};
    }
    rowErase_ += kEraseToEndOfLine;

    if (rowPlain_.size() < rowErase_.size()) {
      cursor_ = plainCursor;
      out += rowPlain_;
    } else {
      cursor_ = eraseCursor;
      out += rowErase_;
    }
  }
  // Either way the terminal now shows every known cell from the first change
  // to the last: the erase blanks only cells wanted blank, and beyond the
  // last change the row was already as wanted.
  if (diff.BothKnown()) {
    shown_.Write(row + 1, first + 1, reinterpret_cast<const char*>(grid.Row(row + 1)) + first,
                 static_cast<std::size_t>(last - first + 1));
    return;
  }
  for (int c = first; c <= last; ++c) {
    if (!diff.WantKnown(c)) continue;
    const char cell = static_cast<char>(diff.Want(c));
    shown_.Write(row + 1, c + 1, &cell, 1);
  }
}

// Writes the changed cells from `from` to `to`; what the terminal shows is
// taken up by the caller once the row is done.
void TerminalFrame::PaintRange(const RowDiff& diff, int row, int from, int to, Cursor& cursor, std::string& out) const {
  for (int c = from; c <= to;) {
    if (!diff.Changed(c)) {
      ++c;
      continue;
    }
    AppendReach(diff, row, c, cursor, out);
    while (c <= to && diff.Changed(c)) {
      out += Cp437Glyph(diff.Want(c));
      ++c;
    }
    // After the last column the terminal waits to wrap; where it then stands
    // differs between terminals, so the next move is absolute.
    cursor = {row, c, c < columns_};
  }
}

void TerminalFrame::AppendReach(const RowDiff& diff, int row, int column, Cursor& cursor, std::string& out) const {
  const std::string move = MoveBytes(cursor, row, column);
  if (cursor.known && cursor.row == row && cursor.column < column) {
    // Writing the unchanged cells in between again may be shorter than a move.
    std::size_t fill = 0;
    bool fillable = true;
    for (int c = cursor.column; c < column && fillable && fill < move.size(); ++c) {
      fillable = diff.Same(c);
      fill += Cp437Glyph(diff.Want(c)).size();
    }
    if (fillable && fill < move.size()) {
      for (int c = cursor.column; c < column; ++c) out += Cp437Glyph(diff.Want(c));
      cursor.column = column;
      return;
    }
  }
  out += move;
  cursor = {row, column, true};
}

std::string TerminalFrame::MoveBytes(const Cursor& cursor, int row, int column) {
  std::string best;
  AppendPosition(row, column, best);
  if (!cursor.known) return best;
  if (cursor.row == row && cursor.column == column) return {};
  std::string step;
  if (cursor.row == row) {
    AppendStep(column > cursor.column ? column - cursor.column : cursor.column - column,
               column > cursor.column ? 'C' : 'D', step);
  } else if (cursor.column == column) {
    AppendStep(row > cursor.row ? row - cursor.row : cursor.row - row, row > cursor.row ? 'B' : 'A', step);
  }
  if (!step.empty() && step.size() < best.size()) return step;
  return best;
}

void TerminalFrame::PlaceCursor(CellPosition position, std::string& out) {
  const int row = std::clamp(position.row, 1, rows_) - 1;
  const int column = std::clamp(position.column, 1, columns_) - 1;
  out += MoveBytes(cursor_, row, column);
  cursor_ = {row, column, true};
}

}  // namespace bw::picture
