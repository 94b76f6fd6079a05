#include "files/host_error_posix.h"

#include <cerrno>

namespace bw::platform {
namespace {

// The one place where the host's reasons become the classes that the text-file
// layer reports. ENOENT is the file itself: a directory of the path that does
// not exist is found by the path resolver before the host is asked to open.
// EAGAIN is what a mandatory lock held by another program gives; ETXTBSY is
// the sharing restriction a running program puts on its own file.
// clang-format off
constexpr HostReason kErrnoFailures[] = {
    {ENOENT, FileFailure::kNotFound},
    {ENOTDIR, FileFailure::kPathNotFound},
    {EACCES, FileFailure::kAccessDenied},
    {EPERM, FileFailure::kAccessDenied},
    {EISDIR, FileFailure::kAccessDenied},
    {EROFS, FileFailure::kWriteProtected},
    {ENOSPC, FileFailure::kNoSpace},
    {EDQUOT, FileFailure::kNoSpace},
    {EFBIG, FileFailure::kNoSpace},
    {EMFILE, FileFailure::kTooManyOpen},
    {ENFILE, FileFailure::kTooManyOpen},
    {EIO, FileFailure::kDeviceError},
    {ENXIO, FileFailure::kNoDevice},
    {ENODEV, FileFailure::kNoDevice},
    {EAGAIN, FileFailure::kLocked},
    {EWOULDBLOCK, FileFailure::kLocked},  // the same value as EAGAIN on most hosts
    {ETXTBSY, FileFailure::kLocked},      // a program file that is running refuses writers
};

// Creating a file needs no entry of its name, so a missing entry there is a
// directory of the path (one that went away since the path was resolved, or
// the directory a dangling link points into). Read as the file itself, it
// would be reported as "Too many files" instead of "Path not found".
constexpr HostReason kCreateFailures[] = {
    {ENOENT, FileFailure::kPathNotFound},
};
// clang-format on

}  // namespace

FileFailure FailureFromErrno(int error, HostCall call) {
  return LookUpFailure(error, call, kErrnoFailures, kCreateFailures);
}

}  // namespace bw::platform
