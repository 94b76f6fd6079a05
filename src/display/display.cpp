/*
 * Formats a screen position for a stream; a default one prints (1, 1).
 */
#include "display/display.h"

#include <ostream>

namespace bw::platform {

std::ostream& operator<<(std::ostream& out, const CellPosition& position) {
  return out << "(" << position.row << ", " << position.column << ")";
}

}  // namespace bw::platform
