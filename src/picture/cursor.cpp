/*
 * Formats a screen position as stream text; a default one gives "(1, 1)".
 */
#include "picture/cursor.h"

#include <ostream>

namespace bw::picture {

std::ostream& operator<<(std::ostream& out, const CellPosition& position) {
  return out << "(" << position.row << ", " << position.column << ")";
}

}  // namespace bw::picture
