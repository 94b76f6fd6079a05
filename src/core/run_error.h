#pragma once

#include <cstdint>
#include <string_view>

namespace bw {

/// Every code the program raises, named after its message. The numbers are
/// what the report's message and the exit status stand for, so they never
/// change; MessageFor holds the text of each.
enum class ErrorCode : std::uint8_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

/// The number of `code`, as a script sees it in the exit status.
constexpr int CodeNumber(ErrorCode code) { return static_cast<int>(code); }

/// The message text of `code`, as the report shows it. A value that names no
/// code gives the text of 255, "Unprintable error".
std::string_view MessageFor(ErrorCode code);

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
  ErrorCode code{};
  Location location;
};

/// Raises a RunError with `code` at the module call under way. Never returns.
[[noreturn]] void RaiseRunError(ErrorCode code);

}  // namespace bw
