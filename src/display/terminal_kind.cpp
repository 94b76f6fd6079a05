#include "display/terminal_display.h"

namespace bw::platform {

// A file of its own: the program links it, while display.cpp's stream output
// of a position (for test messages) would bring the C++ streams with it.
bool TermTakesEscapes(std::optional<std::string_view> term) { return term && !term->empty() && *term != "dumb"; }

}  // namespace bw::platform
