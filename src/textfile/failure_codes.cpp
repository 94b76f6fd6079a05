#include "textfile/failure_codes.h"

#include <utility>

#include "textfile/text_file.h"

namespace bw {
namespace {

using platform::FileFailure;

// What a failure without a code of its own gives in each operation: a file
// that cannot be opened to read reads as missing, one that cannot be opened
// or created to write as "too many files", and a transfer or a closing as
// refused access.
ErrorCode OtherReasonIn(FileOperation operation) {
  switch (operation) {
    case FileOperation::kOpenForReading:
      return ErrorCode::kFileNotFound;
    case FileOperation::kOpenForWriting:
      return ErrorCode::kTooManyFiles;
    case FileOperation::kReadBlock:
    case FileOperation::kWriteBlock:
    case FileOperation::kClose:
      return ErrorCode::kPathFileAccessError;
  }
  return ErrorCode::kPathFileAccessError;
}

bool IsOpening(FileOperation operation) {
  return operation == FileOperation::kOpenForReading || operation == FileOperation::kOpenForWriting;
}

}  // namespace

// Switches without a default: a FileFailure or FileOperation added without
// its code here is a build warning (-Wswitch).
ErrorCode RunErrorCodeFor(FileOperation operation, FileFailure failure) {
  switch (failure) {
    // A lock, and the failures of the disk itself: the same in every operation.
    case FileFailure::kLocked:
    case FileFailure::kWriteProtected:
      return ErrorCode::kPermissionDenied;
    case FileFailure::kNotReady:
      return ErrorCode::kDiskNotReady;
    case FileFailure::kUnknownMedium:
      return ErrorCode::kDiskMediaError;
    case FileFailure::kWriteFault:
      return ErrorCode::kDeviceFault;
    case FileFailure::kNoDevice:
      return ErrorCode::kDeviceUnavailable;
    case FileFailure::kDeviceError:
      return ErrorCode::kDeviceIoError;
    case FileFailure::kAccessDenied:
      return ErrorCode::kPathFileAccessError;
    // A directory of the path is missing only while a file is being found.
    case FileFailure::kPathNotFound:
      return IsOpening(operation) ? ErrorCode::kPathNotFound : ErrorCode::kPathFileAccessError;
    // A block write that stops short, with or without the reason, found the disk full.
    case FileFailure::kNone:
    case FileFailure::kNoSpace:
      return operation == FileOperation::kWriteBlock ? ErrorCode::kDiskFull : OtherReasonIn(operation);
    case FileFailure::kNotFound:
    case FileFailure::kTooManyOpen:
    case FileFailure::kOther:
      return OtherReasonIn(operation);
  }
  return OtherReasonIn(operation);
}

FailureDetail DetailOf(const TextFile& file) {
  FailureDetail detail;
  detail.fileNumber = file.fileNumber;
  detail.fileName = file.fileName;
  detail.lineNumber = file.fileMode == FileMode::kReading ? file.itemsRead + 1 : 0;
  detail.lineFeeds = file.counts.lineFeeds;
  detail.firstLineFeedItem = file.counts.firstLineFeedItem;
  return detail;
}

FailureDetail WithHostNote(FailureDetail detail, const platform::FileSystem& fileSystem) {
  platform::HostFailureNote note = fileSystem.LastFailure();
  detail.hostPath = std::move(note.hostPath);
  detail.reason = std::move(note.reason);
  detail.missingDirectory = std::move(note.missingDirectory);
  detail.workingDirectory = std::move(note.workingDirectory);
  detail.nearName = std::move(note.nearName);
  detail.heldByAnotherWriter = note.heldByAnotherWriter;
  detail.lock = std::move(note.lock);
  detail.creating = note.creating;
  if (!note.hint.empty()) detail.hint = std::move(note.hint);
  return detail;
}

}  // namespace bw
