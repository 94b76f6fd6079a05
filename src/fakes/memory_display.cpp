/*
 * Mirrors presented grids into fixed-width rows, one character per cell. Present and TakeAsShown
 * share Take, but only Present counts a presentation and updates the cursor state. SetRow prepares
 * the rows that StartCells writes into a grid, and Row and Screen read those same rows back.
 */
#include "fakes/memory_display.h"

#include <stdexcept>

namespace bw::platform {

MemoryDisplay::MemoryDisplay(picture::CellPosition start)
    : start_(start), cells_(picture::CellGrid::kRows, std::string(picture::CellGrid::kColumns, ' ')) {}

void MemoryDisplay::Take(const picture::CellGrid& grid) {
  for (int row = 1; row <= picture::CellGrid::kRows; ++row) {
    for (int column = 1; column <= picture::CellGrid::kColumns; ++column) {
      // An unknown cell keeps its earlier character. Grid positions count from 1 and the strings
      // from 0, hence the subtractions.
      if (grid.Known(row, column)) {
        cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
            static_cast<char>(grid.At(row, column));
      }
    }
  }
}

void MemoryDisplay::Present(const picture::CellGrid& grid, picture::CellPosition cursor, picture::CursorMode mode) {
  ++presents_;
  Take(grid);
  switch (mode) {
    case picture::CursorMode::kHidden:
      cursorHidden_ = true;
      break;
    case picture::CursorMode::kPlaced:
      // A placed cursor counts as hidden, and shownAt_ keeps its earlier value.
      cursorHidden_ = true;
      placements_.push_back(cursor);
      break;
    case picture::CursorMode::kShown:
      cursorHidden_ = false;
      shownAt_ = cursor;
      break;
  }
}

void MemoryDisplay::StartCells(picture::CellGrid& grid) const {
  for (int row = 1; row <= picture::CellGrid::kRows; ++row)
    grid.Write(row, 1, cells_[static_cast<std::size_t>(row - 1)].data(), picture::CellGrid::kColumns);
}

void MemoryDisplay::TakeAsShown(const picture::CellGrid& grid) { Take(grid); }

void MemoryDisplay::SetRow(int row, std::string_view text) {
  if (row < 1 || row > picture::CellGrid::kRows || text.size() > picture::CellGrid::kColumns)
    throw std::out_of_range("SetRow");
  // Replacing as many characters as are written keeps the row at full width.
  cells_[static_cast<std::size_t>(row - 1)].replace(0, text.size(), text);
}

// Row 0 wraps to a huge index, so at() throws for it too.
std::string MemoryDisplay::Row(int row) const { return cells_.at(static_cast<std::size_t>(row - 1)); }

std::vector<std::string> MemoryDisplay::Screen() const { return cells_; }

}  // namespace bw::platform
