#pragma once

#include <cstdint>

namespace bw {

/// Where in the module a failure came: the segment in which the module's code
/// was placed for this run, and the offset just behind the module's call that
/// was under way.
struct Location {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

/// A fatal failure. It travels as an exception to the program entry; nothing
/// on the way catches it, and no file is closed before it is reported.
struct RunError {
  int code = 0;
  Location location;
};

/// Raises a RunError with `code` at the module call under way. Never returns.
[[noreturn]] void RaiseRunError(int code);

}  // namespace bw
