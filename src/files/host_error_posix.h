#pragma once

#include "files/file_system.h"

namespace bw::platform {

/// What the host was asked to do when it gave a reason: the same reason can
/// mean another thing when a file is being created.
enum class HostCall {
  kOpen,      ///< opening a file that must exist
  kCreate,    ///< creating a file, where only the directories of its path must exist
  kTransfer,  ///< anything done with an open file, or a look-up on the way to one
};

/// The class of failure that the host's reason `error` (an errno value) stands
/// for during `call`; kOther for any reason without a class of its own.
FileFailure FailureFromErrno(int error, HostCall call);

}  // namespace bw::platform
