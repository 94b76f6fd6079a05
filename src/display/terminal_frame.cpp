#include "display/terminal_frame.h"

#include <algorithm>

#include "display/cp437.h"

namespace bw::platform {
namespace {

// Octal escapes, since a hexadecimal one would swallow a following letter A to F.
constexpr const char* kHideCursor = "\033[?25l";
constexpr const char* kShowCursor = "\033[?25h";
constexpr const char* kEraseScreen = "\033[H\033[2J";
constexpr const char* kEraseToEndOfLine = "\033[K";
constexpr const char* kIndex = "\033D";
constexpr const char* kWholeScreenRegion = "\033[r";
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
    : rows_(std::max(rows, 1)),
      columns_(std::max(columns, 1)),
      wanted_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), kUnknown),
      sent_(wanted_.size(), kUnknown),
      damageFirst_(static_cast<std::size_t>(rows_), columns_),
      damageLast_(static_cast<std::size_t>(rows_), -1) {}

void TerminalFrame::Damage(int row, int firstColumn, int lastColumn) {
  damageFirst_[row] = std::min(damageFirst_[row], firstColumn);
  damageLast_[row] = std::max(damageLast_[row], lastColumn);
  dirty_ = true;
}

void TerminalFrame::WriteCells(int row, int column, const char* bytes, std::size_t count) {
  if (detached_ || detachPending_ || row < 1 || row > rows_ || column < 1 || column > columns_) return;
  const int r = row - 1;
  const int c = column - 1;
  const int size = static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(columns_ - c)));
  if (size <= 0) return;
  Cell* cells = WantedRow(r) + c;
  // One branch-free pass that copies and notes whether anything changed, with
  // the whole span marked: this runs for every field of every line, while the
  // painting, which compares what is wanted with what was sent and so skips
  // the cells that are the same, runs only at the frame rate. Drawing the same
  // text again leaves nothing pending.
  const auto* from = reinterpret_cast<const unsigned char*>(bytes);
  unsigned changed = 0;
  for (int i = 0; i < size; ++i) {
    changed |= static_cast<unsigned>(cells[i] ^ from[i]);
    cells[i] = from[i];
  }
  if (changed != 0) Damage(r, c, c + size - 1);
}

void TerminalFrame::ClearRows(int firstRow, int lastRow) {
  if (detached_ || detachPending_) return;
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, rows_);
  if (firstRow > lastRow) return;
  bool changed = false;
  for (int r = firstRow - 1; r < lastRow; ++r) {
    Cell* cells = WantedRow(r);
    if (std::all_of(cells, cells + columns_, [](Cell cell) { return cell == kBlank; })) continue;
    std::fill(cells, cells + columns_, kBlank);
    Damage(r, 0, columns_ - 1);
    changed = true;
  }
  if (changed && firstRow == 1 && lastRow == rows_) {
    // Erasing the terminal becomes a way to draw the frame, which needs every
    // row damaged. Scrolls before it no longer matter: every cell is known.
    for (int r = 0; r < rows_; ++r) Damage(r, 0, columns_ - 1);
    fullClear_ = true;
    scrolls_.clear();
    scrollsLost_ = false;
    mayHoldUnknown_ = false;
  }
}

void TerminalFrame::ScrollUp(int firstRow, int lastRow) {
  if (detached_ || detachPending_) return;
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, rows_);
  if (firstRow > lastRow) return;
  const int first = firstRow - 1;
  const int last = lastRow - 1;
  std::copy(WantedRow(first) + columns_, WantedRow(last) + columns_, WantedRow(first));
  std::fill(WantedRow(last), WantedRow(last) + columns_, kBlank);
  for (int r = first; r <= last; ++r) Damage(r, 0, columns_ - 1);

  const int height = last - first + 1;
  if (!scrolls_.empty() && scrolls_.back().first == first && scrolls_.back().last == last) {
    // Scrolling a region by its height or more blanks it all the same.
    scrolls_.back().count = std::min(scrolls_.back().count + 1, height);
  } else if (scrolls_.size() < 64) {
    scrolls_.push_back({first, last, 1});
  } else {
    scrollsLost_ = true;
  }
}

void TerminalFrame::Bell() { bell_ = true; }

void TerminalFrame::HideCursor() {
  wantedVisibility_ = Visibility::kHidden;
  placeCursor_ = false;
}

void TerminalFrame::ShowCursor(CellPosition position) {
  wantedVisibility_ = Visibility::kShown;
  placeCursor_ = true;
  cursorPlace_ = position;
}

void TerminalFrame::Detach(CellPosition position) {
  if (detached_) return;
  detachPending_ = true;
  detachPlace_ = position;
}

bool TerminalFrame::Pending() const {
  return (dirty_ && !detached_) || bell_ || detachPending_ || placeCursor_ ||
         (wantedVisibility_ == Visibility::kHidden && sentVisibility_ != Visibility::kHidden);
}

bool TerminalFrame::WantedFullyKnown() {
  if (mayHoldUnknown_) mayHoldUnknown_ = std::find(wanted_.begin(), wanted_.end(), kUnknown) != wanted_.end();
  return !mayHoldUnknown_;
}

void TerminalFrame::Render(std::string& out) {
  // Hidden first, so that the drawing does not show a cursor running about.
  if (wantedVisibility_ == Visibility::kHidden && sentVisibility_ != Visibility::kHidden) {
    out += kHideCursor;
    sentVisibility_ = Visibility::kHidden;
  }
  if (dirty_ && !detached_) {
    PaintCells(out);
    // A shown cursor goes back to its place after drawing moved it.
    if (wantedVisibility_ == Visibility::kShown) placeCursor_ = true;
  }
  std::fill(damageFirst_.begin(), damageFirst_.end(), columns_);
  std::fill(damageLast_.begin(), damageLast_.end(), -1);
  dirty_ = false;
  fullClear_ = false;
  scrolls_.clear();
  scrollsLost_ = false;
  if (bell_) {
    out += kBell;
    bell_ = false;
  }
  if (detachPending_) {
    PlaceCursor(detachPlace_, out);
    // What bypasses the display moves the terminal's cursor from here.
    cursor_.known = false;
    detachPending_ = false;
    detached_ = true;
  }
  if (placeCursor_) {
    PlaceCursor(cursorPlace_, out);
    if (sentVisibility_ != Visibility::kShown) out += kShowCursor;
    sentVisibility_ = Visibility::kShown;
    placeCursor_ = false;
  }
}

void TerminalFrame::PaintCells(std::string& out) {
  if (scrolls_.empty() && !fullClear_) {
    PaintDamage(sent_, cursor_, out);
    return;
  }
  // Up to three ways to bring the terminal up to date; the shortest sound one
  // is sent. Drawing over what is there is sound unless cells the program
  // never set have moved, which only the terminal's own scrolling can follow.
  const bool drawSound = scrolls_.empty() || WantedFullyKnown();
  const bool scrollSound = !scrolls_.empty() && !scrollsLost_;
  std::string best;
  std::vector<Cell> bestSent;
  Cursor bestCursor;
  bool chosen = false;
  auto consider = [&](std::string& bytes, std::vector<Cell>& sent, const Cursor& cursor) {
    if (chosen && bytes.size() >= best.size()) return;
    best.swap(bytes);
    bestSent.swap(sent);
    bestCursor = cursor;
    chosen = true;
  };
  // With none sound (scrolls beyond the bound over cells never set), drawing
  // still brings every cell the program set up to date.
  if (drawSound || !scrollSound) {
    candidateSent_ = sent_;
    Cursor cursor = cursor_;
    candidateOut_.clear();
    PaintDamage(candidateSent_, cursor, candidateOut_);
    consider(candidateOut_, candidateSent_, cursor);
  }
  if (fullClear_) {
    candidateSent_.assign(sent_.size(), kBlank);
    Cursor cursor{0, 0, true};
    candidateOut_ = kEraseScreen;
    PaintDamage(candidateSent_, cursor, candidateOut_);
    consider(candidateOut_, candidateSent_, cursor);
  }
  if (scrollSound) {
    candidateSent_ = sent_;
    Cursor cursor = cursor_;
    candidateOut_.clear();
    for (const Scroll& scroll : scrolls_) SendScroll(scroll, candidateSent_, cursor, candidateOut_);
    PaintDamage(candidateSent_, cursor, candidateOut_);
    consider(candidateOut_, candidateSent_, cursor);
  }
  out += best;
  sent_.swap(bestSent);
  cursor_ = bestCursor;
}

void TerminalFrame::PaintDamage(std::vector<Cell>& sent, Cursor& cursor, std::string& out) {
  for (int r = 0; r < rows_; ++r) {
    if (damageFirst_[r] <= damageLast_[r]) {
      PaintRow(r, &sent[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_)], cursor, out);
    }
  }
}

void TerminalFrame::PaintRow(int row, Cell* sent, Cursor& cursor, std::string& out) {
  const Cell* want = WantedRow(row);
  auto changed = [&](int c) { return want[c] != kUnknown && want[c] != sent[c]; };
  const int last = damageLast_[row];
  int first = damageFirst_[row];
  while (first <= last && !changed(first)) ++first;
  if (first > last) return;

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

void TerminalFrame::SendScroll(const Scroll& scroll, std::vector<Cell>& sent, Cursor& cursor, std::string& out) const {
  const auto width = static_cast<std::size_t>(columns_);
  const auto row = [&](int r) {
    return sent.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * width);
  };
  if (scroll.first == scroll.last) {
    // A region of one row cannot be set; scrolling it only blanks it.
    out += MoveBytes(cursor, scroll.first, 0);
    out += kEraseToEndOfLine;
    cursor = {scroll.first, 0, true};
    std::fill(row(scroll.first), row(scroll.first + 1), kBlank);
    return;
  }
  // The region is set for this scroll only and reset at once, so that none is
  // ever left behind for what bypasses the display or follows the program.
  out += "\033[";
  AppendNumber(scroll.first + 1, out);
  out += ';';
  AppendNumber(scroll.last + 1, out);
  out += 'r';
  AppendPosition(scroll.last, 0, out);
  for (int i = 0; i < scroll.count; ++i) out += kIndex;
  out += kWholeScreenRegion;
  cursor.known = false;
  std::copy(row(scroll.first + scroll.count), row(scroll.last + 1), row(scroll.first));
  std::fill(row(scroll.last + 1 - scroll.count), row(scroll.last + 1), kBlank);
}

void TerminalFrame::PlaceCursor(CellPosition position, std::string& out) {
  const int row = std::clamp(position.row, 1, rows_) - 1;
  const int column = std::clamp(position.column, 1, columns_) - 1;
  out += MoveBytes(cursor_, row, column);
  cursor_ = {row, column, true};
}

}  // namespace bw::platform
