#include "files/file_system.h"

#include <ostream>

namespace bw::platform {

std::ostream& operator<<(std::ostream& out, FileFailure failure) {
  // No default: a class added to the enumeration without a name here is a
  // warning.
  switch (failure) {
    case FileFailure::kNone:
      return out << "kNone";
    case FileFailure::kNotFound:
      return out << "kNotFound";
    case FileFailure::kPathNotFound:
      return out << "kPathNotFound";
    case FileFailure::kAccessDenied:
      return out << "kAccessDenied";
    case FileFailure::kLocked:
      return out << "kLocked";
    case FileFailure::kNoSpace:
      return out << "kNoSpace";
    case FileFailure::kTooManyOpen:
      return out << "kTooManyOpen";
    case FileFailure::kWriteProtected:
      return out << "kWriteProtected";
    case FileFailure::kNotReady:
      return out << "kNotReady";
    case FileFailure::kUnknownMedium:
      return out << "kUnknownMedium";
    case FileFailure::kWriteFault:
      return out << "kWriteFault";
    case FileFailure::kNoDevice:
      return out << "kNoDevice";
    case FileFailure::kDeviceError:
      return out << "kDeviceError";
    case FileFailure::kOther:
      return out << "kOther";
  }
  // A value made from a number that names no class.
  return out << "FileFailure(" << static_cast<int>(failure) << ")";
}

}  // namespace bw::platform
