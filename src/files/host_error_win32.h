#pragma once

#include "files/file_system.h"

namespace bw::platform {

/// What Windows was asked to do when it gave a reason: the same reason can
/// mean another thing when a file is being created.
enum class Win32Call {
  kOpen,      ///< opening a file that must exist
  kCreate,    ///< creating a file, where only the directories of its path must exist
  kTransfer,  ///< anything done with an open file
};

/// The class of failure that the Windows reason `error` (a GetLastError value)
/// stands for during `call`; kOther for any reason without a class of its own.
FileFailure FailureFromWin32Error(unsigned long error, Win32Call call);

}  // namespace bw::platform
