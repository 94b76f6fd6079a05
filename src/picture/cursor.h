#pragma once

#include <iosfwd>

namespace bw::picture {

/// A position on the screen, both counted from 1.
struct CellPosition {
  int row = 1;
  int column = 1;
  bool operator==(const CellPosition&) const = default;
};

/// Writes `position` as "(row, column)", as test failures and notes show it.
std::ostream& operator<<(std::ostream& out, const CellPosition& position);

/// What a display does with its own cursor at a presentation.
enum class CursorMode {
  kHidden,  ///< hidden, wherever the drawing left it
  kPlaced,  ///< hidden, and left at the position: bytes that bypass the display come next
  kShown,   ///< shown at the position: the program's end
};

}  // namespace bw::picture
