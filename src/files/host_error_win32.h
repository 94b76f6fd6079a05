#pragma once

#include "files/file_system.h"
#include "files/host_error.h"

namespace bw::platform {

/// The class of failure that the Windows reason `error` (a GetLastError value)
/// stands for during `call`; kOther for any reason without a class of its own.
FileFailure FailureFromWin32Error(unsigned long error, HostCall call);

}  // namespace bw::platform
