#pragma once

#include "core/run_error.h"
#include "files/file_system.h"

namespace bw {

/// The file operations whose refusals by the host turn into RunError codes.
enum class FileOperation {
  kOpenForReading,  ///< opening an existing file to read it
  kOpenForWriting,  ///< opening an existing file to write it, or creating it
  kReadBlock,       ///< reading a block into a file's buffer
  kWriteBlock,      ///< writing a block out of a file's buffer, or cutting the file to length 0
  kClose,           ///< closing a file at the host
};

/// The RunError code for `failure` met during `operation`. Failures of the disk
/// itself give the same code in every operation. kNone stands for a refusal
/// without a reason: for a block write that is a short count, so the disk is
/// full (61); elsewhere it counts as "any other reason".
ErrorCode RunErrorCodeFor(FileOperation operation, platform::FileFailure failure);

}  // namespace bw
