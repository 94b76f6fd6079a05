#include "picture/window_clip.h"

#include <algorithm>
#include <string>

#include "core/error_lead.h"

namespace bw::picture {

void WindowClip::Resize(WindowSize window) {
  window_ = window;
  visibleRows_ = std::clamp(window.rows, 1, CellGrid::kRows);
  visibleColumns_ = std::clamp(window.columns, 1, CellGrid::kColumns);
}

void WindowClip::Note(const CellGrid& grid) {
  unshownAtLast_ = false;
  if (ShowsAll()) return;
  // The size named is the one that shows the screen as it stands now, at
  // the end the one it was left with: which of the lines between reached a
  // frame depends on the pace, and the note must not.
  drawnRows_ = 0;
  drawnColumns_ = 0;
  for (int row = 1; row <= CellGrid::kRows; ++row) {
    const unsigned char* cells = grid.Row(row);
    for (int column = CellGrid::kColumns; column >= 1; --column) {
      if (cells[column - 1] == CellGrid::kBlank || !grid.Known(row, column)) continue;
      drawnRows_ = std::max(drawnRows_, row);
      drawnColumns_ = std::max(drawnColumns_, column);
      if (row > visibleRows_ || column > visibleColumns_) unshownAtLast_ = true;
      break;
    }
  }
  if (!unshownAtLast_) return;
  smallest_ = unshownEver_
                  ? WindowSize{std::min(smallest_.rows, visibleRows_), std::min(smallest_.columns, visibleColumns_)}
                  : WindowSize{visibleRows_, visibleColumns_};
  unshownEver_ = true;
}

std::string WindowClip::UnshownNote() const {
  if (!unshownEver_) return {};
  const std::string smallest = std::to_string(smallest_.columns) + "x" + std::to_string(smallest_.rows);
  const std::string whole = std::to_string(std::max(drawnColumns_, 1)) + "x" + std::to_string(std::max(drawnRows_, 1));
  if (unshownAtLast_) {
    return std::string(kErrorLead) + "a terminal of " + smallest + " showed only part of the status screen; one of " +
           whole + " or larger shows all of it\n";
  }
  return std::string(kErrorLead) + "for part of the run the terminal was " + smallest +
         " and showed only part of the status screen; at the end it showed all of it\n";
}

}  // namespace bw::picture
