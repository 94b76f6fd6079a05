#include "files/host_error_win32.h"

#include <windows.h>

namespace bw::platform {
namespace {

// Not named in every SDK's headers.
constexpr DWORD kDiskQuotaExceeded = 1295;

// The one place where the reasons Windows gives become the classes that the
// text-file layer reports; the errors of the medium are those that DOS's
// critical-error handler saw, under their Windows names.
// clang-format off
constexpr HostReason kWin32Failures[] = {
    {ERROR_FILE_NOT_FOUND, FileFailure::kNotFound},
    {ERROR_PATH_NOT_FOUND, FileFailure::kPathNotFound},
    {ERROR_DIRECTORY, FileFailure::kPathNotFound},        // a name on the way is a file
    {ERROR_BAD_NETPATH, FileFailure::kPathNotFound},
    {ERROR_BAD_NET_NAME, FileFailure::kPathNotFound},
    {ERROR_TOO_MANY_OPEN_FILES, FileFailure::kTooManyOpen},
    {ERROR_ACCESS_DENIED, FileFailure::kAccessDenied},   // a directory, a read-only file
    {ERROR_SHARING_VIOLATION, FileFailure::kLocked},
    {ERROR_LOCK_VIOLATION, FileFailure::kLocked},
    {ERROR_USER_MAPPED_FILE, FileFailure::kLocked},      // another program maps the file
    {ERROR_HANDLE_DISK_FULL, FileFailure::kNoSpace},
    {ERROR_DISK_FULL, FileFailure::kNoSpace},
    {kDiskQuotaExceeded, FileFailure::kNoSpace},
    {ERROR_FILE_TOO_LARGE, FileFailure::kNoSpace},
    {ERROR_WRITE_PROTECT, FileFailure::kWriteProtected},
    {ERROR_NOT_READY, FileFailure::kNotReady},
    {ERROR_NO_MEDIA_IN_DRIVE, FileFailure::kNotReady},
    {ERROR_NOT_DOS_DISK, FileFailure::kUnknownMedium},
    {ERROR_UNRECOGNIZED_MEDIA, FileFailure::kUnknownMedium},
    {ERROR_WRITE_FAULT, FileFailure::kWriteFault},
    {ERROR_INVALID_DRIVE, FileFailure::kNoDevice},
    {ERROR_BAD_UNIT, FileFailure::kNoDevice},
    {ERROR_DEV_NOT_EXIST, FileFailure::kNoDevice},
    {ERROR_CRC, FileFailure::kDeviceError},
    {ERROR_SEEK, FileFailure::kDeviceError},
    {ERROR_SECTOR_NOT_FOUND, FileFailure::kDeviceError},
    {ERROR_READ_FAULT, FileFailure::kDeviceError},
    {ERROR_GEN_FAILURE, FileFailure::kDeviceError},
    {ERROR_WRONG_DISK, FileFailure::kDeviceError},
    {ERROR_IO_DEVICE, FileFailure::kDeviceError},
    {ERROR_DEVICE_NOT_CONNECTED, FileFailure::kDeviceError},
};

// Creating a file needs no entry of its name, so a missing file there is a
// directory of the path that went away; read as the file itself it would be
// reported as "Too many files" instead of "Path not found".
constexpr HostReason kCreateFailures[] = {
    {ERROR_FILE_NOT_FOUND, FileFailure::kPathNotFound},
};
// clang-format on

}  // namespace

FileFailure FailureFromWin32Error(unsigned long error, HostCall call) {
  return LookUpFailure(error, call, kWin32Failures, kCreateFailures);
}

}  // namespace bw::platform
