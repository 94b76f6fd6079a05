#include "fakes/memory_display.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace bw::platform {

MemoryDisplay::MemoryDisplay(int columns, int rows, CellPosition start)
    : columns_(columns),
      rows_(rows),
      start_(start),
      cells_(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' ')) {}

void MemoryDisplay::WriteCells(int row, int column, const char* bytes, std::size_t count) {
  CheckRows(row, row);
  if (column < 1 || count > static_cast<std::size_t>(columns_ - column + 1)) {
    throw std::out_of_range("cells written past the row: column " + std::to_string(column) + ", " +
                            std::to_string(count) + " bytes");
  }
  ++writeCalls_;
  cells_[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(column - 1), count, bytes, count);
}

void MemoryDisplay::ClearRows(int firstRow, int lastRow) {
  CheckRows(firstRow, lastRow);
  for (int row = firstRow; row <= lastRow; ++row)
    cells_[static_cast<std::size_t>(row - 1)].assign(static_cast<std::size_t>(columns_), ' ');
}

void MemoryDisplay::ScrollUp(int firstRow, int lastRow) {
  CheckRows(firstRow, lastRow);
  ++scrolls_;
  for (int row = firstRow; row < lastRow; ++row)
    cells_[static_cast<std::size_t>(row - 1)] = cells_[static_cast<std::size_t>(row)];
  cells_[static_cast<std::size_t>(lastRow - 1)].assign(static_cast<std::size_t>(columns_), ' ');
}

void MemoryDisplay::HideCursor() {
  cursorHidden_ = true;
  ++hideCalls_;
}

void MemoryDisplay::ShowCursor(CellPosition position) {
  if (position.row < 1 || position.row > rows_ || position.column < 1 || position.column > columns_) {
    throw std::out_of_range("cursor shown outside the grid");
  }
  cursorHidden_ = false;
  shownAt_ = position;
}

void MemoryDisplay::SetRow(int row, std::string_view text) {
  CheckRows(row, row);
  std::string& cells = cells_[static_cast<std::size_t>(row - 1)];
  cells.replace(0, std::min(text.size(), cells.size()), text.substr(0, cells.size()));
}

std::string MemoryDisplay::Row(int row) const {
  CheckRows(row, row);
  return cells_[static_cast<std::size_t>(row - 1)];
}

std::vector<std::string> MemoryDisplay::Screen() const { return cells_; }

void MemoryDisplay::CheckRows(int firstRow, int lastRow) const {
  if (firstRow < 1 || lastRow > rows_ || firstRow > lastRow) {
    throw std::out_of_range("rows " + std::to_string(firstRow) + " to " + std::to_string(lastRow) +
                            " outside the grid");
  }
}

}  // namespace bw::platform
