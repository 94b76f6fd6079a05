#pragma once

#include <cstddef>
#include <string_view>

namespace bw {

/// A byte below 0x20, which the screen does not simply show.
inline bool IsControl(char byte) { return static_cast<unsigned char>(byte) < 0x20; }

/// How many bytes of `text` from `from` on are no control bytes (below 0x20).
std::size_t PlainRun(std::string_view text, std::size_t from);

/// Copies `count` bytes to `to` and tells whether none was a control byte;
/// the copy is of no use when one was.
bool CopyPlain(char* to, const char* from, std::size_t count);

}  // namespace bw
