#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/cell_grid.h"

// How printed text takes its place on a row, for both consoles: the grid's
// cursor column (1 to 81, 81 when the row is full) and standard output's
// column (which does not wrap and may pass 81) follow the same rules. The
// general sequences and every fast path ask these, so that a rule changed
// here changes everywhere.

namespace bw {

/// Tab stops stand every 8 columns, from column 1.
inline constexpr int kTabWidth = 8;

/// The column of the tab stop after `column`.
constexpr std::int64_t NextTabStop(std::int64_t column) { return ((column - 1) / kTabWidth + 1) * kTabWidth + 1; }

/// Whether `size` bytes fit into what is left of the row from `column`.
/// Beyond column 81 not even an empty text fits.
constexpr bool FitsOnRow(std::int64_t column, std::size_t size) {
  return static_cast<std::int64_t>(size) <= picture::CellGrid::kColumns - (column - 1);
}

/// The fit rule: a text that does not fit into what is left of the row
/// starts on a fresh row, unless the column is 1 already. 1 when a text of
/// `size` bytes at `column` needs that end of line first, else 0: a number,
/// so that a fast path can use it as an offset, with no branch to guess.
constexpr std::size_t LineEndFirst(std::int64_t column, std::size_t size) {
  return static_cast<std::size_t>(column != 1) & static_cast<std::size_t>(!FitsOnRow(column, size));
}

}  // namespace bw
