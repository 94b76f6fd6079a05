#pragma once

#include <string_view>

namespace bw {

/// The message text of a RunError code; a code without an entry gives the text
/// of code 255, "Unprintable error".
std::string_view MessageFor(int code);

}  // namespace bw
