#include "picture/terminal_frame.h"

#include <algorithm>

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

TerminalFrame::TerminalFrame(int rows, int columns)
    : rows_(std::clamp(rows, 1, CellGrid::kRows)),
      columns_(std::clamp(columns, 1, CellGrid::kColumns)),
      wanted_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), kUnknown),
      sent_(wanted_.size(), kUnknown) {}

void TerminalFrame::Forget() {
  std::fill(sent_.begin(), sent_.end(), kUnknown);
  eraseFirst_ = true;
  cursor_.known = false;
  // The shell shows its cursor while the program is stopped.
  visibility_ = Visibility::kUnknown;
}

void TerminalFrame::WantRow(const CellGrid& grid, int r) {
  const unsigned char* cells = grid.Row(r + 1);
  Cell* want = &wanted_[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_)];
  if (grid.AllKnown()) {
    for (int c = 0; c < columns_; ++c) want[c] = cells[c];
  } else {
    for (int c = 0; c < columns_; ++c) want[c] = grid.Known(r + 1, c + 1) ? cells[c] : kUnknown;
  }
}

void TerminalFrame::Want(const CellGrid& grid) {
  for (int r = 0; r < rows_; ++r) WantRow(grid, r);
}

bool TerminalFrame::SameAsSent(const unsigned char* cells, const Cell* sent) const {
  unsigned differ = 0;
  for (int c = 0; c < columns_; ++c) differ |= static_cast<unsigned>(cells[c] ^ sent[c]);
  return differ == 0;
}

void TerminalFrame::TakeAsShown(const CellGrid& grid) {
  Want(grid);
  sent_ = wanted_;
  clearings_ = grid.Clearings();
  everRendered_ = true;
  cursor_.known = false;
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
    if (grid.Clearings() != clearings_) {
      Want(grid);
      std::size_t toBlank = 0;
      std::size_t drawn = 0;
      for (std::size_t i = 0; i < wanted_.size(); ++i) {
        toBlank += wanted_[i] != sent_[i] ? 1 : 0;
        drawn += wanted_[i] != kBlank && wanted_[i] != kUnknown ? 1 : 0;
      }
      if (drawn <= toBlank || !everRendered_) eraseFirst_ = true;
    }
    clearings_ = grid.Clearings();
    everRendered_ = true;
  }
  if (eraseFirst_) {
    out += kEraseScreen;
    std::fill(sent_.begin(), sent_.end(), kBlank);
    cursor_ = {0, 0, true};
    eraseFirst_ = false;
  }
  for (int r = 0; r < rows_; ++r) {
    // Most rows are as sent at most frames: they are passed over in one
    // comparison, which the compiler does many cells a step.
    if (grid.AllKnown() && SameAsSent(grid.Row(r + 1), SentRow(r))) continue;
    WantRow(grid, r);
    PaintRow(r, SentRow(r), cursor_, out);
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

void TerminalFrame::PaintRow(int row, Cell* sent, Cursor& cursor, std::string& out) {
  const Cell* want = &wanted_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_)];
  auto changed = [&](int c) { return want[c] != kUnknown && want[c] != sent[c]; };
  int last = columns_ - 1;
  while (last >= 0 && !changed(last)) --last;
  if (last < 0) return;
  int first = 0;
  while (!changed(first)) ++first;

  // Where the row is blank to its end, one erase may replace the blanks.
  int tail = columns_;
  while (tail > 0 && want[tail - 1] == kBlank) --tail;
  int eraseAt = std::max(tail, first);
  while (eraseAt <= last && !changed(eraseAt)) ++eraseAt;
  if (eraseAt > last) {
    PaintRange(row, first, last, sent, cursor, out);
    return;
  }

  rowSent_.assign(sent, sent + columns_);
  Cursor plainCursor = cursor;
  rowPlain_.clear();
  PaintRange(row, first, last, rowSent_.data(), plainCursor, rowPlain_);

  Cursor eraseCursor = cursor;
  rowErase_.clear();
  PaintRange(row, first, eraseAt - 1, sent, eraseCursor, rowErase_);
  if (!eraseCursor.known || eraseCursor.row != row || eraseCursor.column != eraseAt) {
    rowErase_ += MoveBytes(eraseCursor, row, eraseAt);
    eraseCursor = {row, eraseAt, true};
  }
  rowErase_ += kEraseToEndOfLine;
  std::fill(sent + eraseAt, sent + columns_, kBlank);

  if (rowPlain_.size() < rowErase_.size()) {
    std::copy(rowSent_.begin(), rowSent_.end(), sent);
    cursor = plainCursor;
    out += rowPlain_;
  } else {
    cursor = eraseCursor;
    out += rowErase_;
  }
}

void TerminalFrame::PaintRange(int row, int from, int to, Cell* sent, Cursor& cursor, std::string& out) const {
  const Cell* want = &wanted_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_)];
  auto changed = [&](int c) { return want[c] != kUnknown && want[c] != sent[c]; };
  for (int c = from; c <= to;) {
    if (!changed(c)) {
      ++c;
      continue;
    }
    AppendReach(row, c, want, sent, cursor, out);
    while (c <= to && changed(c)) {
      out += Cp437Glyph(static_cast<unsigned char>(want[c]));
      sent[c] = want[c];
      ++c;
    }
    // After the last column the terminal waits to wrap; where it then stands
    // differs between terminals, so the next move is absolute.
    cursor = {row, c, c < columns_};
  }
}

void TerminalFrame::AppendReach(int row, int column, const Cell* want, const Cell* sent, Cursor& cursor,
                                std::string& out) const {
  const std::string move = MoveBytes(cursor, row, column);
  if (cursor.known && cursor.row == row && cursor.column < column) {
    // Writing the unchanged cells in between again may be shorter than a move.
    std::size_t fill = 0;
    bool fillable = true;
    for (int c = cursor.column; c < column && fillable && fill < move.size(); ++c) {
      fillable = want[c] != kUnknown && want[c] == sent[c];
      fill += Cp437Glyph(static_cast<unsigned char>(want[c])).size();
    }
    if (fillable && fill < move.size()) {
      for (int c = cursor.column; c < column; ++c) out += Cp437Glyph(static_cast<unsigned char>(want[c]));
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
