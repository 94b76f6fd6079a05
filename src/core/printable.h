#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

/// Bytes past this many are cut from what Printable shows.
inline constexpr std::size_t kLongestShown = 80;

/// `bytes` in a form that can go to a terminal as it is: printable ASCII
/// (0x20 to 0x7E) unchanged, every other byte as \xNN (capital digits), so
/// that no control byte or escape sequence from a file reaches the terminal
/// raw. Past `limit` bytes the rest is cut and "[... N bytes]" says how many
/// the whole held.
std::string Printable(std::string_view bytes, std::size_t limit = kLongestShown);

}  // namespace bw
