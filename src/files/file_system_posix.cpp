#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "core/host_events.h"
#include "core/host_words.h"
#include "core/stop_wait.h"
#include "core/system_reason.h"
#include "core/termination.h"
#include "files/file_system.h"
#include "files/full_write_posix.h"
#include "files/host_error_posix.h"
#include "files/host_path_posix.h"
#include "files/lock_holder_posix.h"

namespace bw::platform {
namespace {

int Descriptor(FileHandle file) { return static_cast<int>(file); }

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Repeats a system call that a signal interrupted before it did anything.
template <typename Call>
auto Uninterrupted(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

// Opens by a host path and notes in `note` what the host said when it refuses.
OpenResult OpenHostFile(std::string_view canonicalPath, int flags, HostFailureNote& note, std::string& hostPath,
                        HostEvents* events) {
  HostPath host = ResolveHostPath(canonicalPath);
  if (host.failure != FileFailure::kNone) {
    note = {};
    note.missingDirectory = std::move(host.missingDirectory);
    note.workingDirectory = HostWorkingDirectoryName();
    return {-1, host.failure};
  }
  // Opening a named pipe waits for its writer; a request to terminate that
  // interrupts the wait ends the run there.
  // The screen shows what is drawn before that wait begins.
  if (struct stat status{}; events != nullptr && (flags & O_ACCMODE) == O_RDONLY &&
                            ::stat(host.path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
    events->NoteWaitBegins();
  }
  int file = -1;
  // A stop is carried out there too; the shell wrote over the screen
  // meanwhile, which is shown anew as the wait goes on.
  while ((file = ::open(host.path.c_str(), flags | O_CLOEXEC, 0666)) < 0 && errno == EINTR) {
    CheckTermination();
    CarryOutRequestedStop(events);
    if (events != nullptr) events->NoteWaitBegins();
  }
  if (file < 0) {
    const int error = errno;
    note = {};
    note.hostPath = host.path;
    note.reason = ErrnoReason(error);
    note.workingDirectory = HostWorkingDirectoryName();
    note.nearName = std::move(host.nearName);
    note.creating = (flags & O_CREAT) != 0;
    return {-1, FailureFromErrno(error, note.creating ? HostCall::kCreate : HostCall::kOpen)};
  }
  hostPath = std::move(host.path);
  return {file, FileFailure::kNone};
}

// The host opens a directory for reading and fails only at the first read,
// which would come after the output file had been opened; refuse it here.
OpenResult RefuseDirectory(OpenResult opened) {
  if (opened.failure != FileFailure::kNone) return opened;
  struct stat status {};
  FileFailure failure = FileFailure::kNone;
  if (::fstat(Descriptor(opened.handle), &status) != 0) {
    failure = FailureFromErrno(errno, HostCall::kTransfer);
  } else if (S_ISDIR(status.st_mode)) {
    failure = FileFailure::kAccessDenied;
  }
  if (failure == FileFailure::kNone) return opened;
  ::close(Descriptor(opened.handle));
  return {-1, failure};
}

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(HostEvents* events) : events_(events) {}

  char CurrentDrive() override { return kHostDrive; }

  std::optional<std::string> CurrentDirectory(char drive) override {
    if (!IsHostDrive(drive)) return std::nullopt;
    return CanonicalWorkingDirectory();
  }

  // Nothing is truncated: a file opened for writing keeps its content until
  // the text layer cuts it.
  OpenResult OpenExisting(std::string_view canonicalPath, OpenAccess access) override {
    std::string hostPath;
    OpenResult opened = access == OpenAccess::kWrite ? OpenHostFile(canonicalPath, O_WRONLY, last_, hostPath, events_)
                                                     : OpenHostFile(canonicalPath, O_RDONLY, last_, hostPath, events_);
    if (access == OpenAccess::kRead && opened.failure == FileFailure::kNone) {
      opened = RefuseDirectory(opened);
      if (opened.failure != FileFailure::kNone) {
        last_ = {};
        last_.hostPath = hostPath;
        last_.reason = ErrnoReason(EISDIR);
      }
    }
    return Opened(std::move(opened), std::move(hostPath), access);
  }

  OpenResult Create(std::string_view canonicalPath) override {
    std::string hostPath;
    OpenResult opened = OpenHostFile(canonicalPath, O_WRONLY | O_CREAT, last_, hostPath, events_);
    return Opened(std::move(opened), std::move(hostPath), OpenAccess::kWrite);
  }

  // A pipe, a terminal or a device can keep a read waiting for as long as its
  // writer likes; the wait happens where a request to terminate ends it, and
  // the run then ends as between lines (no block of DIR.SAV is under way).
  // A regular file's read never waits on another program, so it goes as before.
  // Which it is is asked once, when the file is opened, not at every block.
  // A stop asked for is carried out before the block, as safely as between
  // lines: no line is under way on the screen.
  TransferResult Read(FileHandle file, char* buffer, std::size_t size) override {
    CarryOutRequestedStop(events_);
    const auto found = open_.find(file);
    if (found != open_.end() && found->second.mayWait &&
        !WaitUnlessStopped(Descriptor(file), ReadyFor::kReading, events_)) {
      CheckTermination();
    }
    ssize_t count = Uninterrupted([&] { return ::read(Descriptor(file), buffer, size); });
    if (count < 0) return {0, Refused(file, errno)};
    return {static_cast<std::size_t>(count), FileFailure::kNone};
  }

  TransferResult Write(FileHandle file, const char* data, std::size_t size) override {
    errno = 0;
    TransferResult written = WriteAllReportingFailure(
        [file](const char* bytes, std::size_t count) { return ::write(Descriptor(file), bytes, count); }, data, size);
    if (written.failure != FileFailure::kNone) Refused(file, errno != 0 ? errno : ENOSPC);
    return written;
  }

  FileFailure CutToZero(FileHandle file) override {
    struct stat status {};
    if (::fstat(Descriptor(file), &status) != 0) return Refused(file, errno);
    // A device or a pipe has no length to cut; its writes go where they go.
    if (!S_ISREG(status.st_mode)) return FileFailure::kNone;
    if (Uninterrupted([&] { return ::ftruncate(Descriptor(file), 0); }) != 0) return Refused(file, errno);
    if (::lseek(Descriptor(file), 0, SEEK_SET) < 0) return Refused(file, errno);
    return FileFailure::kNone;
  }

  // close is not repeated after EINTR: the descriptor is released either way,
  // and a second close could hit a file opened under the same number since.
  FileFailure Close(FileHandle file) override {
    const int closed = ::close(Descriptor(file));
    const int error = errno;
    FileFailure failure = FileFailure::kNone;
    if (closed != 0) failure = Refused(file, error);
    open_.erase(file);
    return failure;
  }

  HostFailureNote LastFailure() const override { return last_; }

  std::optional<FileIdentity> Identity(FileHandle file) override {
    struct stat status {};
    if (::fstat(Descriptor(file), &status) != 0) return std::nullopt;
    return IdentityOf(status);
  }

  // stat opens nothing: a named pipe found there is not waited on, and no
  // lock or access time changes.
  std::optional<FileIdentity> IdentityAt(std::string_view canonicalPath) override {
    const HostPath host = ResolveHostPath(canonicalPath);
    if (host.failure != FileFailure::kNone) return std::nullopt;
    struct stat status {};
    if (::stat(host.path.c_str(), &status) != 0) return std::nullopt;
    return IdentityOf(status);
  }

 private:
  OpenResult Opened(OpenResult opened, std::string hostPath, OpenAccess access) {
    if (opened.failure != FileFailure::kNone) return opened;
    struct stat status {};
    const bool known = ::fstat(Descriptor(opened.handle), &status) == 0;
    const bool regular = known && S_ISREG(status.st_mode);
    // A device or a pipe is no file that a run leaves behind: two runs whose
    // DIR.SAV is /dev/null do each other no harm, and are not held apart.
    if (access == OpenAccess::kWrite && regular) {
      opened = HeldForWriting(std::move(opened), hostPath);
      if (opened.failure != FileFailure::kNone) return opened;
    }
    open_[opened.handle] = {std::move(hostPath), known && !regular};
    return opened;
  }

  // Two runs in one directory would each write DIR.SAV at their own offsets,
  // the one's blocks landing in the middle of the other's lines. An flock
  // belongs to this opening, not to the process as an fcntl lock does (which
  // the closing of any other descriptor of the file would drop), is never
  // mandatory, and goes with the opening's last descriptor however the
  // process ends, so a killed run leaves none behind. Readers take no lock
  // and are let in. It comes before anything is cut or written, so a refused
  // opening leaves the file as it was.
  //
  // A writer's lock that this process holds through a descriptor it was
  // started with (`flock DIR.SAV brindlewheat`, the usual guard against
  // overlapping cron runs) is the run's own: whoever started it locked the
  // file for it. That lock keeps out every run that was not handed it; the
  // runs that were (`flock DIR.SAV sh -c 'brindlewheat & brindlewheat'`) are
  // kept apart by a lock of this opening's own, fcntl's lock of the open
  // file description, which flock's locks do not meet.
  OpenResult HeldForWriting(OpenResult opened, const std::string& hostPath) {
    const int file = Descriptor(opened.handle);
    if (Uninterrupted([&] { return ::flock(file, LOCK_EX | LOCK_NB); }) == 0) return opened;
    int error = errno;
    if (error != EWOULDBLOCK && error != EAGAIN) {
      // A file system that takes no lock (ENOLCK, EOPNOTSUPP, EINVAL): the
      // file is written as it was before locks were taken, and the end says so.
      opened.unlockedReason = ErrnoReason(error);
      return opened;
    }
    LockFamily family = LockFamily::kFlock;
    if (HoldsFlockThroughInheritedDescriptor(file)) {
      const int taken = TakeOpenFileDescriptionLock(file);
      if (taken == 0) return opened;
      if (taken != EAGAIN && taken != EACCES) return opened;  // a host without that lock: the handed one serves
      error = taken;
      family = LockFamily::kOpenFileDescription;
    }
    last_ = {};
    last_.hostPath = hostPath;
    last_.reason = ErrnoReason(error);
    last_.heldByAnotherWriter = true;
    // flock cannot tell who holds it; the kernel's tables can.
    last_.lock = LockNoteOf(file, hostPath, family);
    ::close(file);
    return {-1, FileFailure::kLocked};
  }

  // A writer's lock of the whole file for this open file description: 0, or
  // the reason it was refused.
  static int TakeOpenFileDescriptionLock(int file) {
#ifdef F_OFD_SETLK
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return Uninterrupted([&] { return ::fcntl(file, F_OFD_SETLK, &whole); }) == 0 ? 0 : errno;
#else
    static_cast<void>(file);
    return EINVAL;
#endif
  }

  // Notes the host's reason for refusing an operation on an open file.
  FileFailure Refused(FileHandle file, int error) {
    last_ = {};
    const auto found = open_.find(file);
    if (found != open_.end()) last_.hostPath = found->second.hostPath;
    last_.reason = ErrnoReason(error);
    if (error == EFBIG) last_.hint = std::string(FileSizeLimitHint());
    return FailureFromErrno(error, HostCall::kTransfer);
  }

  HostEvents* const events_;
  HostFailureNote last_;
  struct OpenFile {
    std::string hostPath;  // for the note of a failure on it
    bool mayWait;          // not a regular file: a read may wait on its writer
  };
  std::map<FileHandle, OpenFile> open_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeHostFileSystem(HostEvents* events) { return std::make_unique<PosixFileSystem>(events); }

}  // namespace bw::platform
