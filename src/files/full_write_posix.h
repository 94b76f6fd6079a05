#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "files/file_system.h"
#include "files/host_error_posix.h"

namespace bw::platform {

/// Writes all `size` bytes of `data` through `write`, a call shaped like
/// ::write on one descriptor: (const char* bytes, std::size_t count) -> ssize_t,
/// setting errno when it returns -1. A call that a signal interrupted (EINTR)
/// or that took only part of the bytes is followed by another for the rest; the
/// first refusal ends the transfer with the count that did move and its reason
/// (the screen's output, which no failure may stop, has WriteAllIgnoringFailure).
template <typename WriteCall>
TransferResult WriteAllReportingFailure(WriteCall&& write, const char* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t count = write(data + written, size - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count == 0) {
      // A write that takes nothing and names no reason would be asked again
      // forever; the disk has no room for it.
      return {written, FileFailure::kNoSpace};
    } else if (errno != EINTR) {
      return {written, FailureFromErrno(errno, HostCall::kTransfer)};
    }
  }
  return {written, FileFailure::kNone};
}

}  // namespace bw::platform
