#pragma once

#include <cstdint>
#include <string>

namespace bw {

/// The C library's words for errno `error`, with its number, which a reader
/// can look up whatever the language of the words: "No space left on device
/// (errno 28)".
std::string ErrnoReason(int error);

/// The system's words for the GetLastError code `error` (FormatMessage, in the
/// language of this Windows), without their full stop, with the number:
/// "There is not enough space on the disk (GetLastError 112)". Only the
/// Windows build has it.
std::string WindowsErrorReason(std::uint32_t error);

}  // namespace bw
