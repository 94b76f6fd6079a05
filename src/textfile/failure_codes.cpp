#include "textfile/failure_codes.h"

#include <array>
#include <cstddef>

namespace bw {
namespace {

using platform::FileFailure;

constexpr std::size_t kFailureCount = static_cast<std::size_t>(FileFailure::kOther) + 1;
constexpr std::size_t kOperationCount = static_cast<std::size_t>(FileOperation::kClose) + 1;

// One row per operation, one column per FileFailure in its declared order:
// kNone, kNotFound, kPathNotFound, kAccessDenied, kLocked, kNoSpace,
// kTooManyOpen, kWriteProtected, kNotReady, kUnknownMedium, kWriteFault,
// kNoDevice, kDeviceError, kOther.
constexpr std::array<std::array<int, kFailureCount>, kOperationCount> kCodes{{
    // Opening to read: whatever is not a path, access or lock problem reads as a missing file.
    {53, 53, 76, 75, 70, 53, 53, 70, 71, 72, 25, 68, 57, 53},
    // Opening or creating to write: whatever is not a path, access or lock problem reads as "too many files".
    {67, 67, 76, 75, 70, 67, 67, 70, 71, 72, 25, 68, 57, 67},
    // Reading a block.
    {75, 75, 75, 75, 70, 75, 75, 70, 71, 72, 25, 68, 57, 75},
    // Writing a block; a short count without a reason means the disk is full.
    {61, 75, 75, 75, 70, 61, 75, 70, 71, 72, 25, 68, 57, 75},
    // Closing.
    {75, 75, 75, 75, 70, 75, 75, 70, 71, 72, 25, 68, 57, 75},
}};

}  // namespace

int RunErrorCodeFor(FileOperation operation, platform::FileFailure failure) {
  return kCodes[static_cast<std::size_t>(operation)][static_cast<std::size_t>(failure)];
}

}  // namespace bw
