#pragma once

#include <span>

#include "files/file_system.h"

namespace bw::platform {

/// What the host was asked to do when it gave a reason: the same reason can
/// mean another thing when a file is being created.
enum class HostCall {
  kOpen,      ///< opening a file that must exist
  kCreate,    ///< creating a file, where only the directories of its path must exist
  kTransfer,  ///< anything done with an open file, or a look-up on the way to one
};

/// One reason the host gives (an errno or a GetLastError value) and the class
/// of failure it stands for.
struct HostReason {
  long long error;
  FileFailure failure;
};

/// The class that the host's reason `error` stands for during `call`, read
/// from that host's tables: `createReasons` first when a file is being
/// created, then `reasons`; kOther for any reason that neither names.
FileFailure LookUpFailure(long long error, HostCall call, std::span<const HostReason> reasons,
                          std::span<const HostReason> createReasons);

}  // namespace bw::platform
