#pragma once

#include "files/file_system.h"
#include "files/host_error.h"

namespace bw::platform {

/// The class of failure that the host's reason `error` (an errno value) stands
/// for during `call`; kOther for any reason without a class of its own.
FileFailure FailureFromErrno(int error, HostCall call);

}  // namespace bw::platform
