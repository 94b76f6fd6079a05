#include "display/windowed_display.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace bw::platform {

WindowedDisplay::WindowedDisplay(WindowSize terminal, ViewMaker makeView, SizeCheck sizeNow)
    : makeView_(std::move(makeView)),
      sizeNow_(std::move(sizeNow)),
      cells_(static_cast<std::size_t>(kRows) * kColumns, kUnknown) {
  MakeView(terminal);
}

CellPosition WindowedDisplay::StartCursor() const { return view_->StartCursor(); }

void WindowedDisplay::MakeView(WindowSize terminal) {
  terminal_ = terminal;
  viewRows_ = std::clamp(terminal.rows, 1, kRows);
  viewColumns_ = std::clamp(terminal.columns, 1, kColumns);
  view_.reset();  // what the old view still holds goes out first
  view_ = makeView_(viewRows_, viewColumns_);
}

void WindowedDisplay::FollowSize() {
  if (!sizeNow_) return;
  const std::optional<WindowSize> size = sizeNow_();
  if (!size || *size == terminal_ || size->rows < 1 || size->columns < 1) return;
  // Once output bypasses the display nothing is painted again; the old view
  // keeps its place for the cursor.
  if (detached_) return;
  MakeView(*size);
  CheckHidden();
  // A terminal whose size changed shows its old content reflowed: what was
  // cleared once is cleared again, and every known cell painted anew.
  if (cleared_) view_->ClearRows(1, viewRows_);
  for (int row = 1; row <= viewRows_; ++row) PaintRow(row);
  if (cursorHidden_) view_->HideCursor();
}

void WindowedDisplay::PaintRow(int row) {
  const Cell* cells = Row(row);
  int column = 1;
  std::string run;
  while (column <= viewColumns_) {
    if (cells[column - 1] == kUnknown) {
      ++column;
      continue;
    }
    const int start = column;
    run.clear();
    while (column <= viewColumns_ && cells[column - 1] != kUnknown) {
      run += static_cast<char>(cells[column - 1]);
      ++column;
    }
    view_->WriteCells(row, start, run.data(), run.size());
  }
}

void WindowedDisplay::NoteDrawn(int row, int column) {
  drawnRows_ = std::max(drawnRows_, row);
  drawnColumns_ = std::max(drawnColumns_, column);
  if (row > viewRows_ || column > viewColumns_) {
    if (!unshown_) smallest_ = {viewRows_, viewColumns_};
    unshown_ = true;
    smallest_ = {std::min(smallest_.rows, viewRows_), std::min(smallest_.columns, viewColumns_)};
  }
}

// After the view became smaller: drawn cells that no longer fit.
void WindowedDisplay::CheckHidden() {
  for (int row = 1; row <= kRows; ++row) {
    const Cell* cells = Row(row);
    for (int column = 1; column <= kColumns; ++column) {
      if (cells[column - 1] != kUnknown && cells[column - 1] != kBlank) NoteDrawn(row, column);
    }
  }
}

void WindowedDisplay::WriteCells(int row, int column, const char* bytes, std::size_t count) {
  FollowSize();
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
  count = std::min(count, static_cast<std::size_t>(kColumns - column + 1));
  Cell* cells = Row(row) + (column - 1);
  const auto* from = reinterpret_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < count; ++i) cells[i] = from[i];
  // Only the rightmost cell drawn that is not a blank counts: what NoteDrawn
  // keeps grows with the column, so the cells left of it change nothing. The
  // blanks at the end are passed over eight at a time.
  std::size_t end = count;
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  while (end >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from + end - 8, sizeof word);
    if (word != kBlanks) break;
    end -= 8;
  }
  while (end > 0 && from[end - 1] == kBlank) --end;
  const std::size_t lastDrawn = end == 0 ? count : end - 1;
  if (lastDrawn != count) NoteDrawn(row, column + static_cast<int>(lastDrawn));
  if (row > viewRows_ || column > viewColumns_) return;
  view_->WriteCells(row, column, bytes, std::min(count, static_cast<std::size_t>(viewColumns_ - column + 1)));
}

void WindowedDisplay::ClearRows(int firstRow, int lastRow) {
  FollowSize();
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, kRows);
  if (firstRow > lastRow) return;
  std::fill(Row(firstRow), Row(lastRow) + kColumns, kBlank);
  if (firstRow == 1 && lastRow == kRows) cleared_ = true;
  if (firstRow > viewRows_) return;
  // Clearing the whole screen clears the whole terminal (the view's rows, all
  // of them, also those below the screen's 25 on a taller window).
  view_->ClearRows(firstRow,
                   cleared_ && firstRow == 1 && lastRow == kRows ? view_->Rows() : std::min(lastRow, viewRows_));
}

void WindowedDisplay::ScrollUp(int firstRow, int lastRow) {
  FollowSize();
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, kRows);
  if (firstRow > lastRow) return;
  std::copy(Row(firstRow) + kColumns, Row(lastRow) + kColumns, Row(firstRow));
  std::fill(Row(lastRow), Row(lastRow) + kColumns, kBlank);
  if (lastRow <= viewRows_) {
    // The region fits the terminal: it scrolls there too (all its columns,
    // which beyond the screen's 80 hold blanks since the clearing).
    view_->ScrollUp(firstRow, lastRow);
    return;
  }
  // The terminal cannot hold the region: what it shows of it is painted
  // again, which sends the changed cells only.
  for (int row = firstRow; row <= viewRows_; ++row) PaintRow(row);
}

void WindowedDisplay::Bell() {
  FollowSize();
  view_->Bell();
}

void WindowedDisplay::HideCursor() {
  FollowSize();
  cursorHidden_ = true;
  view_->HideCursor();
}

// The view keeps the cursor inside the terminal: the report and the key
// prompt below it are written where the terminal can show them.
void WindowedDisplay::ShowCursor(CellPosition position) {
  FollowSize();
  cursorHidden_ = false;
  view_->ShowCursor(position);
}

void WindowedDisplay::Flush() {
  FollowSize();
  view_->Flush();
}

void WindowedDisplay::Detach(CellPosition position) {
  FollowSize();
  detached_ = true;
  view_->Detach(position);
}

std::string WindowedDisplay::UnshownNote() const {
  if (!unshown_) return {};
  return "brindlewheat: a terminal of " + std::to_string(smallest_.columns) + "x" + std::to_string(smallest_.rows) +
         " showed only part of the status screen; one of " + std::to_string(std::max(drawnColumns_, 1)) + "x" +
         std::to_string(std::max(drawnRows_, 1)) + " or larger shows all of it\n";
}

}  // namespace bw::platform
