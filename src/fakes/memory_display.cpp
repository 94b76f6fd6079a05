/*
 * Overlays each grid it is handed onto one stored screen of text rows, and records the cursor
 * requests that come with it. A cell the grid does not know keeps its former byte. SetRow, Take
 * and StartCells share that screen, so StartCells hands out whatever was written last.
 */
#include "fakes/memory_display.h"

#include <stdexcept>

namespace bw::platform {

MemoryDisplay::MemoryDisplay(CellPosition start)
    : start_(start), cells_(CellGrid::kRows, std::string(CellGrid::kColumns, ' ')) {}

void MemoryDisplay::Take(const CellGrid& grid) {
  for (int row = 1; row <= CellGrid::kRows; ++row) {
    for (int column = 1; column <= CellGrid::kColumns; ++column) {
      if (grid.Known(row, column)) {
        cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
            static_cast<char>(grid.At(row, column));
      }
    }
  }
}

void MemoryDisplay::Present(const CellGrid& grid, CellPosition cursor, CursorMode mode) {
  ++presents_;
  Take(grid);
  switch (mode) {
    case CursorMode::kHidden:
      cursorHidden_ = true;
      break;
    case CursorMode::kPlaced:
      // A placed cursor counts as hidden: the position is logged, and the one last shown stays as
      // it was.
      cursorHidden_ = true;
      placements_.push_back(cursor);
      break;
    case CursorMode::kShown:
      cursorHidden_ = false;
      shownAt_ = cursor;
      break;
  }
}

void MemoryDisplay::StartCells(CellGrid& grid) const {
  for (int row = 1; row <= CellGrid::kRows; ++row)
    grid.Write(row, 1, cells_[static_cast<std::size_t>(row - 1)].data(), CellGrid::kColumns);
}

void MemoryDisplay::TakeAsShown(const CellGrid& grid) { Take(grid); }

void MemoryDisplay::SetRow(int row, std::string_view text) {
  // With the length checked, replace swaps equal counts, so the row keeps its width and the
  // columns after the text.
  if (row < 1 || row > CellGrid::kRows || text.size() > CellGrid::kColumns) throw std::out_of_range("SetRow");
  cells_[static_cast<std::size_t>(row - 1)].replace(0, text.size(), text);
}

std::string MemoryDisplay::Row(int row) const { return cells_.at(static_cast<std::size_t>(row - 1)); }

std::vector<std::string> MemoryDisplay::Screen() const { return cells_; }

}  // namespace bw::platform
