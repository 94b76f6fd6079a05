#include "display/display.h"

#include <ostream>

#include "display/terminal_display.h"

namespace bw::platform {

std::ostream& operator<<(std::ostream& out, const CellPosition& position) {
  return out << "(" << position.row << ", " << position.column << ")";
}

bool TermTakesEscapes(std::optional<std::string_view> term) { return term && !term->empty() && *term != "dumb"; }

}  // namespace bw::platform
