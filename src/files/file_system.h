#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_identity.h"
#include "core/run_error.h"

namespace bw {
class HostEvents;
}  // namespace bw

namespace bw::platform {

/// Why the system refused a file operation, in classes the text-file layer
/// turns into RunError codes. Each host maps its own reasons onto these in one
/// table of its own.
enum class FileFailure {
  kNone,
  kNotFound,        ///< the file itself does not exist
  kPathNotFound,    ///< a directory named in the path does not exist, or is no directory
  kAccessDenied,    ///< refused for a reason other than a lock (a directory, a read-only file)
  kLocked,          ///< another program holds a lock or sharing restriction
  kNoSpace,         ///< the disk or its directory has no room left
  kTooManyOpen,     ///< no further file can be opened
  kWriteProtected,  ///< disk failure: the medium is write-protected
  kNotReady,        ///< disk failure: the drive is not ready
  kUnknownMedium,   ///< disk failure: the type of the medium is not recognised
  kWriteFault,      ///< disk failure: a write fault
  kNoDevice,        ///< disk failure: the drive unit does not exist
  kDeviceError,     ///< any other failure of the disk
  kOther,           ///< any other reason
};

/// Writes the name of `failure` ("kNotFound"), so that a test failure or a
/// note names the class rather than its number.
std::ostream& operator<<(std::ostream& out, FileFailure failure);

/// An open file of the host, as the file system handed it out.
using FileHandle = std::intptr_t;

struct OpenResult {
  OpenResult() = default;
  OpenResult(FileHandle openedHandle, FileFailure openFailure)  // brace-built as {handle, failure}
      : handle(openedHandle), failure(openFailure) {}

  FileHandle handle = -1;
  FileFailure failure = FileFailure::kNone;
  /// A file opened for writing without the lock that keeps a second writer
  /// out, because its file system takes none: the host's reason ("Operation
  /// not supported (errno 95)"). Empty when the lock is held, and for reading.
  std::string unlockedReason;
};

/// The outcome of one block transfer: how many bytes moved and, when fewer than
/// asked moved, why (kNone at the physical end of a file being read).
struct TransferResult {
  std::size_t count = 0;
  FileFailure failure = FileFailure::kNone;
};

using bw::FileIdentity;

enum class OpenAccess { kRead, kWrite };

/// What the host said when it last refused an operation, noted as it refused
/// it, so that nothing has to look at the file system again to explain it.
struct HostFailureNote {
  /// The host path the operation was about ("./UPLOADS.LST", "C:\\UP\\A.LST").
  std::string hostPath;
  /// The system's reason in its own words, with its number ("No such file or
  /// directory (errno 2)").
  std::string reason;
  /// A directory of the path that is missing or no directory, as the host names it.
  std::string missingDirectory;
  /// The host's working directory, for a name looked up there.
  std::string workingDirectory;
  /// An entry of the directory nearly equal to a name that was not found (a
  /// blank or an extension added: "brndl.cfg.txt", "BRNDL.CFG ").
  std::string nearName;
  /// An opening for writing was refused because another opening holds the
  /// file locked: another run writing it, or another program.
  bool heldByAnotherWriter = false;
  /// Who holds it, as far as the host tells it.
  LockNote lock;
  /// Whether the refused operation was to create the file: it was not there,
  /// so a refused access is its directory's.
  bool creating = false;
  /// What to do, where the code the failure maps to would advise wrongly: a
  /// write past the file-size limit is a full disk to the program, but no
  /// room on the disk mends it. Empty for every other failure.
  std::string hint;
};

/// The host's file services, reached by canonical DOS-style paths ("C:\DIR\NAME.EXT").
/// Each operation either succeeds or names its failure; none of them raises.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// The letter of the current drive, a capital.
  virtual char CurrentDrive() = 0;
  /// The current directory of `drive` from its root, in canonical form with a
  /// leading backslash and no trailing one ("\" for the root itself); nothing
  /// when there is no such drive.
  virtual std::optional<std::string> CurrentDirectory(char drive) = 0;

  /// Opens an existing file positioned at its start; its content is not
  /// changed. For reading without any lock or sharing restriction. For
  /// writing, a regular file is held against a second writer until it is
  /// closed (readers are still let in): a file that another opening holds so
  /// is refused with kLocked, noted as held by another writer. Opening a
  /// directory is refused with kAccessDenied.
  virtual OpenResult OpenExisting(std::string_view canonicalPath, OpenAccess access) = 0;
  /// Creates an empty file and opens it for writing, held as OpenExisting
  /// holds a file it opens for writing.
  virtual OpenResult Create(std::string_view canonicalPath) = 0;
  /// Reads up to `size` bytes; a count of 0 with kNone is the end of the file.
  /// A read that waits (a pipe, a terminal) throws Termination when a request
  /// to terminate comes during the wait: the one exception to "none raises".
  virtual TransferResult Read(FileHandle file, char* buffer, std::size_t size) = 0;
  /// Writes `size` bytes, continuing after interruptions and short writes; a
  /// count below `size` comes with the reason.
  virtual TransferResult Write(FileHandle file, const char* data, std::size_t size) = 0;
  /// Cuts a regular file to length 0 at its start; other files have no length
  /// to cut and are left as they are.
  virtual FileFailure CutToZero(FileHandle file) = 0;
  /// Closes the file. The handle is given up whatever the outcome.
  virtual FileFailure Close(FileHandle file) = 0;
  /// The identity of an open file, when the host can tell it.
  virtual std::optional<FileIdentity> Identity(FileHandle file) = 0;
  /// The identity of the file that `canonicalPath` names, from the host's
  /// metadata of its path, without opening it for reading or writing (a link
  /// is followed to its file): nothing when there is no such file or the host
  /// cannot tell. Notes no failure.
  virtual std::optional<FileIdentity> IdentityAt(std::string_view canonicalPath) = 0;
  /// What the host said at the last operation that failed; empty fields for
  /// what it did not tell, all empty on a file system that notes nothing.
  virtual HostFailureNote LastFailure() const { return {}; }
};

/// The file system of the host the program runs on. Where a read or an
/// opening can wait on another program, it runs `events`' hook before the
/// wait, and a stop asked for is carried out through them before a block is
/// read and in the wait; `events` outlives the file system. Without events
/// (a test of the seam alone) nothing is shown and a stop waits for the next
/// seam that has them.
std::unique_ptr<FileSystem> MakeHostFileSystem(HostEvents* events = nullptr);

}  // namespace bw::platform
