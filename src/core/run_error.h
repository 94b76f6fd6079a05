#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

/// Every code the program raises, named after its message. The numbers are
/// what the report's message and the exit status stand for, so they never
/// change; MessageFor holds the text of each.
enum class ErrorCode : std::uint8_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

/// The number of `code`, as a script sees it in the exit status.
constexpr int CodeNumber(ErrorCode code) { return static_cast<int>(code); }

/// The message text of `code`, as the report shows it. A value that names no
/// code gives the text of 255, "Unprintable error".
std::string_view MessageFor(ErrorCode code);

/// Where in the module a failure came: the segment in which the module's code
/// was placed for this run, and the offset just behind the module's call that
/// was under way.
struct Location {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

/// A process that holds a lock on a file, as the host named it.
struct LockHolder {
  std::int64_t process = 0;
  /// Its command name ("flock"); empty when the host does not tell it.
  std::string command;
  /// Whether it runs this program's own executable file: another run.
  bool thisProgram = false;
  bool operator==(const LockHolder&) const = default;
};

/// Who holds a file that could not be opened for writing because another
/// opening holds it locked, as far as the host tells it.
struct LockNote {
  /// The processes that hold the lock; none where the host cannot tell.
  std::vector<LockHolder> holders;
  /// A reader's lock (shared), not a writer's.
  bool shared = false;
  /// The host path of the file that is locked where the name opened was a
  /// link to it; empty where it was the file itself.
  std::string lockedPath;
};

/// What the layer that failed knew at the moment it failed, kept for the
/// lines that explain the report to a person after the run. Every field may be
/// empty; none of it changes the report, the files or the exit status.
struct FailureDetail {
  /// The file number of the file under way, 0 when none was.
  int fileNumber = 0;
  /// The canonical name of the file under way ("C:\DIR\NAME.EXT").
  std::string fileName;
  /// The path as the settings gave it, or the value read that failed.
  std::string typed;
  /// The host path that was looked up or used.
  std::string hostPath;
  /// The system's reason in its own words, with its number.
  std::string reason;
  /// What broke, in the failing layer's words (a naming rule, a directory
  /// that is missing, the range that works).
  std::string cause;
  /// How to mend it, when the failing layer recognises a likely cause.
  std::string hint;
  /// A host directory that the path named and that does not exist.
  std::string missingDirectory;
  /// The host's working directory, when the failure is about a name looked up there.
  std::string workingDirectory;
  /// An entry of the directory that is nearly the name looked for.
  std::string nearName;
  /// The program's own count of the line or item under way, 0 when none.
  std::uint64_t lineNumber = 0;
  /// Lone LFs (LFs that end no line) met in the file so far, and the
  /// program's count of the first line or item that held one.
  std::uint64_t lineFeeds = 0;
  /// The file could not be opened for writing because another opening holds
  /// it locked, and who holds it.
  bool heldByAnotherWriter = false;
  LockNote lock;
  std::uint64_t firstLineFeedItem = 0;
  /// For a line or item too long to be gathered: the byte offset in its file
  /// at which it began (counted from 0), and the lone LFs in what had been
  /// gathered of it.
  std::uint64_t itemOffset = 0;
  std::uint64_t lineFeedsInItem = 0;
  /// Whether the refused operation was to create the file (it was not there).
  bool creating = false;
  /// The standard stream ("standard output") that a shell aimed at the file
  /// being opened, which the opening was refused for; empty for any other.
  std::string standardStream;
};

/// A fatal failure. It travels as an exception to the program entry; nothing
/// on the way catches it, and no file is closed before it is reported.
struct RunError {
  RunError() = default;
  RunError(ErrorCode errorCode, Location errorLocation, std::shared_ptr<const FailureDetail> failureDetail = nullptr)
      : code(errorCode), location(errorLocation), detail(std::move(failureDetail)) {}

  ErrorCode code{};
  Location location;
  /// What the failing layer knew; null when it had nothing to add.
  std::shared_ptr<const FailureDetail> detail;
};

/// Raises a RunError with `code` at the module call under way. Never returns.
[[noreturn]] void RaiseRunError(ErrorCode code);
/// The same, with what the failing layer knows of the failure.
[[noreturn]] void RaiseRunError(ErrorCode code, FailureDetail detail);

}  // namespace bw
