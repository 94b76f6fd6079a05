#include "files/host_error_posix.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "files/file_system.h"
#include "textfile/failure_codes.h"

namespace bw {
namespace {

using platform::FileFailure;
using platform::HostCall;

// The host's reasons, through their failure class, to the code that the run
// ends with: the pairs doc/development.md lists.
struct Row {
  const char* name;
  int error;
  HostCall call;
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
constexpr FileOperation kClose = FileOperation::kClose;

const Row kRows[] = {
    // The file itself is missing when it is opened to be read; at creation only
    // a directory of the path can be.
    {"ENOENT", ENOENT, kOpen, kOpenRead, FileFailure::kNotFound, 53},
    {"ENOENT", ENOENT, kCreate, kOpenWrite, FileFailure::kPathNotFound, 76},
    {"ENOTDIR", ENOTDIR, kOpen, kOpenRead, FileFailure::kPathNotFound, 76},
    {"ENOTDIR", ENOTDIR, kCreate, kOpenWrite, FileFailure::kPathNotFound, 76},
    {"EACCES", EACCES, kOpen, kOpenRead, FileFailure::kAccessDenied, 75},
    {"EACCES", EACCES, kOpen, kOpenWrite, FileFailure::kAccessDenied, 75},
    {"EACCES", EACCES, kCreate, kOpenWrite, FileFailure::kAccessDenied, 75},
    {"EACCES", EACCES, kTransfer, kRead, FileFailure::kAccessDenied, 75},
    {"EACCES", EACCES, kTransfer, kWrite, FileFailure::kAccessDenied, 75},
    {"EPERM", EPERM, kOpen, kOpenWrite, FileFailure::kAccessDenied, 75},
    {"EPERM", EPERM, kTransfer, kWrite, FileFailure::kAccessDenied, 75},
    {"EISDIR", EISDIR, kOpen, kOpenWrite, FileFailure::kAccessDenied, 75},
    {"EISDIR", EISDIR, kTransfer, kRead, FileFailure::kAccessDenied, 75},
    {"EROFS", EROFS, kOpen, kOpenWrite, FileFailure::kWriteProtected, 70},
    {"EROFS", EROFS, kCreate, kOpenWrite, FileFailure::kWriteProtected, 70},
    {"EROFS", EROFS, kTransfer, kWrite, FileFailure::kWriteProtected, 70},
    // No room: a full disk while writing, no room for the entry at creation.
    {"ENOSPC", ENOSPC, kTransfer, kWrite, FileFailure::kNoSpace, 61},
    {"ENOSPC", ENOSPC, kCreate, kOpenWrite, FileFailure::kNoSpace, 67},
    {"ENOSPC", ENOSPC, kTransfer, kClose, FileFailure::kNoSpace, 75},
    {"EDQUOT", EDQUOT, kTransfer, kWrite, FileFailure::kNoSpace, 61},
    {"EDQUOT", EDQUOT, kCreate, kOpenWrite, FileFailure::kNoSpace, 67},
    {"EFBIG", EFBIG, kTransfer, kWrite, FileFailure::kNoSpace, 61},
    // No further file: "not found" when reading, "too many files" when writing.
    {"EMFILE", EMFILE, kOpen, kOpenRead, FileFailure::kTooManyOpen, 53},
    {"EMFILE", EMFILE, kOpen, kOpenWrite, FileFailure::kTooManyOpen, 67},
    {"EMFILE", EMFILE, kCreate, kOpenWrite, FileFailure::kTooManyOpen, 67},
    {"ENFILE", ENFILE, kOpen, kOpenRead, FileFailure::kTooManyOpen, 53},
    {"ENFILE", ENFILE, kCreate, kOpenWrite, FileFailure::kTooManyOpen, 67},
    // Failures of the device give their code in every operation.
    {"EIO", EIO, kOpen, kOpenRead, FileFailure::kDeviceError, 57},
    {"EIO", EIO, kTransfer, kRead, FileFailure::kDeviceError, 57},
    {"EIO", EIO, kTransfer, kWrite, FileFailure::kDeviceError, 57},
    {"EIO", EIO, kTransfer, kClose, FileFailure::kDeviceError, 57},
    {"ENXIO", ENXIO, kOpen, kOpenRead, FileFailure::kNoDevice, 68},
    {"ENXIO", ENXIO, kOpen, kOpenWrite, FileFailure::kNoDevice, 68},
    {"ENODEV", ENODEV, kOpen, kOpenRead, FileFailure::kNoDevice, 68},
    {"ENODEV", ENODEV, kTransfer, kWrite, FileFailure::kNoDevice, 68},
    // A mandatory lock held by another program.
    {"EAGAIN", EAGAIN, kOpen, kOpenRead, FileFailure::kLocked, 70},
    {"EAGAIN", EAGAIN, kTransfer, kRead, FileFailure::kLocked, 70},
    {"EAGAIN", EAGAIN, kTransfer, kWrite, FileFailure::kLocked, 70},
    {"EWOULDBLOCK", EWOULDBLOCK, kTransfer, kRead, FileFailure::kLocked, 70},
    // The sharing restriction of a program that is running.
    {"ETXTBSY", ETXTBSY, kOpen, kOpenWrite, FileFailure::kLocked, 70},
    // Any reason without a class of its own.
    {"ELOOP", ELOOP, kOpen, kOpenRead, FileFailure::kOther, 53},
    {"ELOOP", ELOOP, kCreate, kOpenWrite, FileFailure::kOther, 67},
    {"ENAMETOOLONG", ENAMETOOLONG, kOpen, kOpenWrite, FileFailure::kOther, 67},
    {"EINVAL", EINVAL, kTransfer, kRead, FileFailure::kOther, 75},
    {"EINVAL", EINVAL, kTransfer, kWrite, FileFailure::kOther, 75},
    {"EBADF", EBADF, kTransfer, kClose, FileFailure::kOther, 75},
};

TEST(ErrnoFailureTest, HostReasonsBecomeTheirRunErrorCodes) {
  for (const Row& row : kRows) {
    const FileFailure failure = platform::FailureFromErrno(row.error, row.call);
    EXPECT_EQ(failure, row.failure) << row.name << " during host call " << static_cast<int>(row.call);
    EXPECT_EQ(CodeNumber(RunErrorCodeFor(row.operation, failure)), row.code)
        << row.name << " in operation " << static_cast<int>(row.operation);
  }
}

}  // namespace
}  // namespace bw
