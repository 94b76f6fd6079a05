#pragma once

#include "platform/file_system.h"

namespace bw::platform {

/// The class of failure that the host's reason `error` (an errno value) stands
/// for; kOther for any reason without a class of its own.
FileFailure FailureFromErrno(int error);

}  // namespace bw::platform
