#include "picture/cell_grid.h"

#include <algorithm>

namespace bw::picture {

void CellGrid::Clear() {
  cells_.fill(kBlank);
  allKnown_ = true;
  ++clearings_;
}

void CellGrid::ScrollUp(int firstRow, int lastRow) {
  if (firstRow >= lastRow) {
    Blank(firstRow, 1, kColumns);
    return;
  }
  std::memmove(&cells_[Index(firstRow, 1)], &cells_[Index(firstRow + 1, 1)],
               static_cast<std::size_t>(lastRow - firstRow) * kColumns);
  // What was unknown moves with the cells, so that it is still never painted.
  if (!allKnown_) {
    std::memmove(&known_[Index(firstRow, 1)], &known_[Index(firstRow + 1, 1)],
                 static_cast<std::size_t>(lastRow - firstRow) * kColumns);
  }
  Blank(lastRow, 1, kColumns);
}

}  // namespace bw::picture
