/*
 * Gives each error code its message text and raises failures as RunError exceptions. Both raising
 * functions ask CurrentLocation while building the exception, so the location is that of the last
 * NoteCall. A caller therefore has to note its call before starting the operation that may fail,
 * or the report carries the offset of an earlier one.
 */
#include "core/run_error.h"

#include <utility>

#include "core/call_site.h"

namespace bw {

// A switch without a default, so that a code added without its message is a
// build warning (-Wswitch) rather than an "Unprintable error" at run time.
std::string_view MessageFor(ErrorCode code) {
  switch (code) {
    case ErrorCode::kIllegalFunctionCall:
      return "Illegal function call";
    case ErrorCode::kOverflow:
      return "Overflow";
    case ErrorCode::kTypeMismatch:
      return "Type mismatch";
    case ErrorCode::kOutOfStringSpace:
      return "Out of string space";
    case ErrorCode::kDeviceFault:
      return "Device fault";
    case ErrorCode::kBadFileNameOrNumber:
      return "Bad file name or number";
    case ErrorCode::kFileNotFound:
      return "File not found";
    case ErrorCode::kBadFileMode:
      return "Bad file mode";
    case ErrorCode::kFileAlreadyOpen:
      return "File already open";
    case ErrorCode::kDeviceIoError:
      return "Device I/O error";
    case ErrorCode::kDiskFull:
      return "Disk full";
    case ErrorCode::kInputPastEndOfFile:
      return "Input past end of file";
    case ErrorCode::kBadFileName:
      return "Bad file name";
    case ErrorCode::kTooManyFiles:
      return "Too many files";
    case ErrorCode::kDeviceUnavailable:
      return "Device unavailable";
    case ErrorCode::kPermissionDenied:
      return "Permission denied";
    case ErrorCode::kDiskNotReady:
      return "Disk not ready";
    case ErrorCode::kDiskMediaError:
      return "Disk-media error";
    case ErrorCode::kPathFileAccessError:
      return "Path/File access error";
    case ErrorCode::kPathNotFound:
      return "Path not found";
  }
  // Reached only by a value cast from a number that no enumerator has, such as 255, which the
  // 8-bit base type can hold.
  return "Unprintable error";
}

// The detail stays null on this path, so whoever catches the error must test it before reading.
void RaiseRunError(ErrorCode code) { throw RunError{code, CurrentLocation()}; }

void RaiseRunError(ErrorCode code, FailureDetail detail) {
  // Moved into one shared constant object, so that copies of the exception share the strings
  // instead of duplicating them.
  throw RunError{code, CurrentLocation(), std::make_shared<const FailureDetail>(std::move(detail))};
}

}  // namespace bw
