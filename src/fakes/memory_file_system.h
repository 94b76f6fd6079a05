#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_system.h"

namespace bw::platform {

/// The operations of a MemoryFileSystem that a test can make fail.
enum class MemoryOperation { kOpenForReading, kOpenForWriting, kCreate, kRead, kWrite, kCut, kClose };

/// A failure that a MemoryFileSystem injects into one operation on one path.
struct Fault {
  FileFailure failure = FileFailure::kOther;
  /// The first call of the operation on the path that fails (1: the first one);
  /// every later call fails as well.
  std::size_t fromCall = 1;
  /// For reads and writes: how many bytes still move through the path, in
  /// that direction, before the failure comes; the transfer that crosses the
  /// mark moves the bytes up to it and reports the failure with its short count.
  std::size_t afterBytes = 0;
};

/// What a MemoryFileSystem was asked to do with one path, by the name it was
/// opened under.
struct PathActivity {
  int opens = 0;                        ///< OpenExisting calls that succeeded
  int creates = 0;                      ///< Create calls that succeeded
  std::vector<std::size_t> readSizes;   ///< the size asked for by each Read call
  std::vector<std::size_t> writeSizes;  ///< the size given to each Write call
  int cuts = 0;                         ///< CutToZero calls
  int closes = 0;                       ///< Close calls, failed ones included
  int identityLookups = 0;              ///< IdentityAt calls that found the file
};

/// A file system held in memory, for tests. Paths are canonical ("C:\DIR\NAME"),
/// with slash and backslash alike and compared byte for byte. It starts with
/// drive C:, whose current directory is the root; further drives, directories,
/// files, links (a second name for the same file), devices (files without a
/// length, which CutToZero leaves alone) and every failure class can be set up,
/// and what was done is recorded.
class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem();

  /// Adds a drive with its root and current directory ("\" or "\DIR\SUB").
  void AddDrive(char drive, std::string_view currentDirectory = "\\");
  /// Makes `drive`, which must have been added, the current drive.
  void SetCurrentDrive(char drive);
  /// Sets the current directory of an added drive.
  void SetCurrentDirectory(char drive, std::string_view directory);
  /// Adds a directory, and the directories above it that are missing.
  void AddDirectory(std::string_view path);
  /// Adds a regular file with `content` (replacing one of that name), and the
  /// directories above it that are missing.
  void AddFile(std::string_view path, std::string_view content = {});
  /// Adds a device: reads take `content` from its start, writes are kept, and
  /// it has no length to cut.
  void AddDevice(std::string_view path, std::string_view content = {});
  /// Makes `linkPath` a second name of the existing file `targetPath`.
  void AddLink(std::string_view linkPath, std::string_view targetPath);

  /// Makes `operation` on `path` fail as `fault` says.
  void InjectFault(std::string_view path, MemoryOperation operation, Fault fault);
  /// Lets another program hold the file locked: opening it by any of its
  /// names, and reading, writing or cutting it, fail with kLocked.
  void Lock(std::string_view path);
  /// Lets another run hold the existing file `path` for writing, as its lock
  /// would: opening it for writing by any of its names, or creating it, fails
  /// with kLocked, noted as held by another writer, `holder` the process (0:
  /// the host cannot tell); reading it is let in.
  void HoldForWriting(std::string_view path, std::int64_t holder = 0);
  /// The same, held by whatever `lock` says (another program, a reader's
  /// lock, the file a link leads to).
  void HoldForWriting(std::string_view path, LockNote lock);
  /// Makes the files of `drive` take no lock against a second writer: they
  /// are opened for writing all the same, with `reason` as the host's.
  void TakeNoLocksOn(char drive, std::string reason);
  /// Limits the bytes that the regular files of `drive` may hold together; a
  /// write that would go beyond stops there with kNoSpace.
  void SetCapacity(char drive, std::size_t bytes);
  /// Makes the reads of `path` deliver at most the next of `sizes` bytes each,
  /// in turn, starting again from the first once all were used: short counts
  /// that are not the end of the file, as a pipe or a slow device gives them.
  /// Each size must be at least 1, since a read of no bytes is the end.
  void LimitReadSizes(std::string_view path, std::vector<std::size_t> sizes);
  /// Limits how many files may be open at once; a further opening or creation
  /// fails with kTooManyOpen.
  void SetHandleLimit(std::size_t handles);

  /// Whether a file or directory of that name exists.
  bool Exists(std::string_view path) const;
  /// The content of the file of that name, if there is one.
  std::optional<std::string> Content(std::string_view path) const;
  /// What was done with `path` (all zero and empty when nothing was).
  const PathActivity& Activity(std::string_view path) const;
  /// The identity that Identity and IdentityAt give the file of that name,
  /// for a test that aims a standard stream at it; nothing when there is none.
  std::optional<FileIdentity> IdentityOf(std::string_view path) const;
  /// How many handles are open.
  std::size_t OpenHandleCount() const { return handles_.size(); }

  char CurrentDrive() override;
  std::optional<std::string> CurrentDirectory(char drive) override;
  OpenResult OpenExisting(std::string_view canonicalPath, OpenAccess access) override;
  OpenResult Create(std::string_view canonicalPath) override;
  TransferResult Read(FileHandle file, char* buffer, std::size_t size) override;
  TransferResult Write(FileHandle file, const char* data, std::size_t size) override;
  FileFailure CutToZero(FileHandle file) override;
  FileFailure Close(FileHandle file) override;
  std::optional<FileIdentity> Identity(FileHandle file) override;
  std::optional<FileIdentity> IdentityAt(std::string_view canonicalPath) override;
  /// The note of an opening refused because another writer holds the file;
  /// the fake notes no other failure.
  HostFailureNote LastFailure() const override { return last_; }

 private:
  struct Node {
    enum class Kind { kDirectory, kRegular, kDevice } kind = Kind::kRegular;
    std::uint64_t id = 0;
    char drive = 'C';
    std::string data;
    bool locked = false;
    bool heldForWriting = false;
    LockNote lock;
  };
  struct Drive {
    std::string currentDirectory;
    std::optional<std::size_t> capacity;
    std::size_t used = 0;
    std::string unlockedReason;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    std::string path;
    OpenAccess access = OpenAccess::kRead;
    std::size_t position = 0;
  };
  struct ReadLimits {
    std::vector<std::size_t> sizes;
    std::size_t next = 0;
  };
  struct FaultState {
    Fault fault;
    std::size_t calls = 0;
    std::size_t bytes = 0;
  };

  std::shared_ptr<Node> AddNode(std::string_view path, Node::Kind kind);
  std::shared_ptr<Node> Find(const std::string& key) const;
  FileFailure Locate(const std::string& key) const;
  FaultState* FaultFor(const std::string& key, MemoryOperation operation);
  std::optional<FileFailure> CallFault(const std::string& key, MemoryOperation operation);
  std::size_t BytesBeforeFault(FaultState* state, std::size_t size) const;
  OpenResult Enter(std::shared_ptr<Node> node, std::string key, OpenAccess access);
  OpenResult RefuseHeld(const Node& node, const std::string& key);
  OpenFile* Handle(FileHandle file);
  FileFailure RefuseTransfer(const OpenFile& open, OpenAccess needed) const;
  PathActivity& Record(const std::string& key) { return activity_[key]; }

  char currentDrive_ = 'C';
  std::map<char, Drive> drives_;
  std::map<std::string, std::shared_ptr<Node>> entries_;
  std::map<std::pair<std::string, MemoryOperation>, FaultState> faults_;
  std::map<std::string, ReadLimits> readLimits_;
  std::map<std::string, PathActivity> activity_;
  std::map<FileHandle, OpenFile> handles_;
  std::optional<std::size_t> handleLimit_;
  HostFailureNote last_;
  std::uint64_t nextNodeId_ = 1;
  FileHandle nextHandle_ = 3;
};

}  // namespace bw::platform
