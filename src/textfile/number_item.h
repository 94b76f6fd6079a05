#pragma once

#include <string_view>

namespace bw {

/// The value of a number item's text: decimal with an optional E or D exponent,
/// hexadecimal after &H, octal after &O or a bare &, with an optional type mark.
/// Text without digits gives 0. Raises RunError 6 (out of range) or 13 (a type
/// mark the value does not fit).
float NumberFromItem(std::string_view itemText);

}  // namespace bw
