/*
 * Checks, row by row, the two steps that turn a Win32 error into the number a run ends with. The
 * host call and the error first give a failure class; that class and the file operation then give
 * the code. The two steps take different context, so one error can end in different codes, either
 * because its class changes with the call or because the code of one class changes with the
 * operation. The rows are constant and share no state, so their order affects only the order of
 * the reports.
 */
#include "files/host_error_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "files/file_system.h"
#include "textfile/failure_codes.h"

namespace bw {
namespace {

using platform::FileFailure;
using platform::HostCall;

// The reasons Windows gives, through their failure class, to the code that
// the run ends with.
struct Row {
  // Held without the ERROR_ prefix, which the trace message puts in front. It serves the failure
  // message only and takes no part in the mapping.
  const char* name;
  DWORD error;
  // Goes into the first step only: ERROR_FILE_NOT_FOUND is kNotFound under kOpen but kPathNotFound
  // under kCreate.
  HostCall call;
  // Goes into the second step only: kOther becomes 53 when opening for reading, 67 when opening
  // for writing and 75 when closing.
  FileOperation operation;
  FileFailure failure;
  int code;
};

constexpr HostCall kOpen = HostCall::kOpen;
constexpr HostCall kCreate = HostCall::kCreate;
constexpr HostCall kTransfer = HostCall::kTransfer;
constexpr FileOperation kOpenRead = FileOperation::kOpenForReading;
constexpr FileOperation kOpenWrite = FileOperation::kOpenForWriting;
constexpr FileOperation kRead = FileOperation::kReadBlock;
constexpr FileOperation kWrite = FileOperation::kWriteBlock;
// Rows for a failed close pair this with kTransfer, the same host call that reads and writes use.
constexpr FileOperation kClose = FileOperation::kClose;

// The entries are filled by position, so they must keep the field order of Row. An error is
// repeated where another call or operation has to be pinned down as well.
const Row kRows[] = {
    {"FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND, kOpen, kOpenRead, FileFailure::kNotFound, 53},
    {"FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND, kCreate, kOpenWrite, FileFailure::kPathNotFound, 76},
    {"PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND, kOpen, kOpenRead, FileFailure::kPathNotFound, 76},
    {"PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND, kCreate, kOpenWrite, FileFailure::kPathNotFound, 76},
    {"DIRECTORY", ERROR_DIRECTORY, kOpen, kOpenRead, FileFailure::kPathNotFound, 76},
    {"ACCESS_DENIED", ERROR_ACCESS_DENIED, kOpen, kOpenRead, FileFailure::kAccessDenied, 75},
    {"ACCESS_DENIED", ERROR_ACCESS_DENIED, kOpen, kOpenWrite, FileFailure::kAccessDenied, 75},
    {"ACCESS_DENIED", ERROR_ACCESS_DENIED, kCreate, kOpenWrite, FileFailure::kAccessDenied, 75},
    {"ACCESS_DENIED", ERROR_ACCESS_DENIED, kTransfer, kWrite, FileFailure::kAccessDenied, 75},
    // Sharing and lock conflicts, at opening and on a locked range.
    {"SHARING_VIOLATION", ERROR_SHARING_VIOLATION, kOpen, kOpenRead, FileFailure::kLocked, 70},
    {"SHARING_VIOLATION", ERROR_SHARING_VIOLATION, kOpen, kOpenWrite, FileFailure::kLocked, 70},
    {"LOCK_VIOLATION", ERROR_LOCK_VIOLATION, kTransfer, kRead, FileFailure::kLocked, 70},
    {"LOCK_VIOLATION", ERROR_LOCK_VIOLATION, kTransfer, kWrite, FileFailure::kLocked, 70},
    {"USER_MAPPED_FILE", ERROR_USER_MAPPED_FILE, kTransfer, kWrite, FileFailure::kLocked, 70},
    // No room: a full disk while writing, no room for the entry at creation.
    {"DISK_FULL", ERROR_DISK_FULL, kTransfer, kWrite, FileFailure::kNoSpace, 61},
    {"DISK_FULL", ERROR_DISK_FULL, kCreate, kOpenWrite, FileFailure::kNoSpace, 67},
    {"HANDLE_DISK_FULL", ERROR_HANDLE_DISK_FULL, kTransfer, kWrite, FileFailure::kNoSpace, 61},
    {"DISK_QUOTA_EXCEEDED", 1295, kTransfer, kWrite, FileFailure::kNoSpace, 61},
    {"FILE_TOO_LARGE", ERROR_FILE_TOO_LARGE, kTransfer, kWrite, FileFailure::kNoSpace, 61},
    // No further file can be opened.
    {"TOO_MANY_OPEN_FILES", ERROR_TOO_MANY_OPEN_FILES, kOpen, kOpenRead, FileFailure::kTooManyOpen, 53},
    {"TOO_MANY_OPEN_FILES", ERROR_TOO_MANY_OPEN_FILES, kCreate, kOpenWrite, FileFailure::kTooManyOpen, 67},
    // Failures of the medium and the drive.
    {"WRITE_PROTECT", ERROR_WRITE_PROTECT, kOpen, kOpenWrite, FileFailure::kWriteProtected, 70},
    {"WRITE_PROTECT", ERROR_WRITE_PROTECT, kTransfer, kWrite, FileFailure::kWriteProtected, 70},
    {"NOT_READY", ERROR_NOT_READY, kOpen, kOpenRead, FileFailure::kNotReady, 71},
    {"NO_MEDIA_IN_DRIVE", ERROR_NO_MEDIA_IN_DRIVE, kOpen, kOpenRead, FileFailure::kNotReady, 71},
    {"NOT_DOS_DISK", ERROR_NOT_DOS_DISK, kOpen, kOpenRead, FileFailure::kUnknownMedium, 72},
    {"UNRECOGNIZED_MEDIA", ERROR_UNRECOGNIZED_MEDIA, kTransfer, kRead, FileFailure::kUnknownMedium, 72},
    {"WRITE_FAULT", ERROR_WRITE_FAULT, kTransfer, kWrite, FileFailure::kWriteFault, 25},
    {"INVALID_DRIVE", ERROR_INVALID_DRIVE, kOpen, kOpenRead, FileFailure::kNoDevice, 68},
    {"BAD_UNIT", ERROR_BAD_UNIT, kOpen, kOpenWrite, FileFailure::kNoDevice, 68},
    {"DEV_NOT_EXIST", ERROR_DEV_NOT_EXIST, kTransfer, kRead, FileFailure::kNoDevice, 68},
    {"CRC", ERROR_CRC, kTransfer, kRead, FileFailure::kDeviceError, 57},
    {"SECTOR_NOT_FOUND", ERROR_SECTOR_NOT_FOUND, kTransfer, kRead, FileFailure::kDeviceError, 57},
    {"READ_FAULT", ERROR_READ_FAULT, kTransfer, kRead, FileFailure::kDeviceError, 57},
    {"GEN_FAILURE", ERROR_GEN_FAILURE, kTransfer, kWrite, FileFailure::kDeviceError, 57},
    {"IO_DEVICE", ERROR_IO_DEVICE, kTransfer, kClose, FileFailure::kDeviceError, 57},
    // Reasons without a class of their own.
    {"INVALID_NAME", ERROR_INVALID_NAME, kOpen, kOpenRead, FileFailure::kOther, 53},
    {"INVALID_NAME", ERROR_INVALID_NAME, kCreate, kOpenWrite, FileFailure::kOther, 67},
    {"INVALID_HANDLE", ERROR_INVALID_HANDLE, kTransfer, kClose, FileFailure::kOther, 75},
};

TEST(FailureFromWin32Error, MapsEachReasonToItsClassAndCode) {
  for (const Row& row : kRows) {
    // The trace lasts for one pass of the loop and marks both checks below. Rows that share an
    // error print the same trace, as the call and operation are not in it.
    SCOPED_TRACE(::testing::Message() << "ERROR_" << row.name << " (" << row.error << ")");
    const FileFailure failure = platform::FailureFromWin32Error(row.error, row.call);
    EXPECT_EQ(failure, row.failure);
    // Uses the class just computed, not the expected one, so a wrong class can fail both checks of
    // a row. ERROR_DISK_FULL shows the chain: kNoSpace gives 61 for a block write and 67 for
    // opening to write.
    EXPECT_EQ(CodeNumber(RunErrorCodeFor(row.operation, failure)), row.code);
  }
}

}  // namespace
}  // namespace bw
