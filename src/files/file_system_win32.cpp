#include <windows.h>

#include <map>
#include <string>

#include "core/host_words.h"
#include "core/system_reason.h"
#include "files/file_system.h"
#include "files/host_error_win32.h"
#include "files/host_path_win32.h"
#include "files/near_name.h"

namespace bw::platform {
namespace {

HANDLE Native(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle Portable(HANDLE file) { return reinterpret_cast<FileHandle>(file); }

std::string WorkingDirectoryName() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring directory(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, directory.data());
  directory.resize(length < size ? length : 0);
  return PathBytesFromWide(directory);
}

// An entry of the directory of `path` nearly equal to its last name, noted
// while the directory is at hand (see IsNearName); empty when none is.
std::string NearNameOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  const std::wstring directory = separator == std::wstring::npos ? L"." : path.substr(0, separator);
  const std::string name = PathBytesFromWide(separator == std::wstring::npos ? path : path.substr(separator + 1));
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileW((directory + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::string nearName;
  do {
    const std::string candidate = PathBytesFromWide(entry.cFileName);
    if (IsNearName(candidate, name) && (nearName.empty() || candidate < nearName)) nearName = candidate;
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return nearName;
}

// A file opened for reading is shared with readers and writers alike, as on
// the PC without SHARE. One opened for writing is shared with readers only: a
// second run in the same directory would write its own blocks into the
// first one's DIR.SAV, so its opening meets a sharing violation instead, and
// Windows drops the restriction with the handle however the process ends. A
// directory cannot be opened this way (that would take
// FILE_FLAG_BACKUP_SEMANTICS): Windows refuses it with access denied.
OpenResult OpenHostFile(std::string_view canonicalPath, DWORD access, DWORD disposition, HostCall call,
                        HostFailureNote& note, std::string& hostPath) {
  WideHostPath host = ResolveHostPath(canonicalPath);
  if (host.failure != FileFailure::kNone) {
    note = {};
    note.workingDirectory = WorkingDirectoryName();
    return {-1, host.failure};
  }
  const bool writing = (access & GENERIC_WRITE) != 0;
  const DWORD share = writing ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE file = ::CreateFileW(host.path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    note = {};
    note.hostPath = PathBytesFromWide(host.path);
    note.reason = WindowsErrorReason(error);
    note.workingDirectory = WorkingDirectoryName();
    note.creating = call == HostCall::kCreate;
    if (error == ERROR_FILE_NOT_FOUND) note.nearName = NearNameOf(host.path);
    // A sharing violation does not name the process that holds the file.
    note.heldByAnotherWriter = writing && (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION);
    return {-1, FailureFromWin32Error(error, call)};
  }
  hostPath = PathBytesFromWide(host.path);
  return {Portable(file), FileFailure::kNone};
}

// The volume's serial number and the file's index on it tell one file from
// another whatever name reached it (a hard link, "C:\X\.." spellings, a
// short 8.3 alias of a long name).
std::optional<FileIdentity> HandleIdentity(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file, &information)) return std::nullopt;
  const std::uint64_t index =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return FileIdentity{information.dwVolumeSerialNumber, index};
}

class Win32FileSystem final : public FileSystem {
 public:
  // A failure of the disk (no medium in the drive, a medium of unknown type)
  // would otherwise make Windows ask the user to retry in a message box, and a
  // run from a script would wait for it: with critical errors failed, the
  // operation fails at once and its reason becomes the RunError. Put back as
  // found when the program is done with its files.
  Win32FileSystem() : foundErrorMode_(::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {
    ::SetErrorMode(foundErrorMode_ | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  }
  ~Win32FileSystem() override { ::SetErrorMode(foundErrorMode_); }
  Win32FileSystem(const Win32FileSystem&) = delete;
  Win32FileSystem& operator=(const Win32FileSystem&) = delete;

  char CurrentDrive() override { return HostCurrentDrive(); }

  std::optional<std::string> CurrentDirectory(char drive) override { return CanonicalCurrentDirectory(drive); }

  // Nothing is truncated: a file opened for writing keeps its content until
  // the text layer cuts it.
  OpenResult OpenExisting(std::string_view canonicalPath, OpenAccess access) override {
    const DWORD rights = access == OpenAccess::kWrite ? GENERIC_WRITE : GENERIC_READ;
    std::string hostPath;
    return Opened(OpenHostFile(canonicalPath, rights, OPEN_EXISTING, HostCall::kOpen, last_, hostPath), hostPath);
  }

  // OPEN_ALWAYS rather than CREATE_NEW: a file that another program made
  // since the opening found none is taken as it is, and cut like any other.
  OpenResult Create(std::string_view canonicalPath) override {
    std::string hostPath;
    return Opened(OpenHostFile(canonicalPath, GENERIC_WRITE, OPEN_ALWAYS, HostCall::kCreate, last_, hostPath),
                  hostPath);
  }

  TransferResult Read(FileHandle file, char* buffer, std::size_t size) override {
    DWORD count = 0;
    if (!::ReadFile(Native(file), buffer, static_cast<DWORD>(size), &count, nullptr)) {
      const DWORD error = ::GetLastError();
      // The writer of a pipe went away: the end of its data, not a failure.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, FileFailure::kNone};
      return {0, Refused(file, error)};
    }
    return {count, FileFailure::kNone};
  }

  TransferResult Write(FileHandle file, const char* data, std::size_t size) override {
    std::size_t written = 0;
    while (written < size) {
      DWORD count = 0;
      if (!::WriteFile(Native(file), data + written, static_cast<DWORD>(size - written), &count, nullptr)) {
        return {written + count, Refused(file, ::GetLastError())};
      }
      // A write that takes nothing and names no reason would be asked again
      // forever; the disk has no room for it.
      if (count == 0) return {written, FileFailure::kNoSpace};
      written += count;
    }
    return {written, FileFailure::kNone};
  }

  FileFailure CutToZero(FileHandle file) override {
    // A device (NUL, a console) or a pipe has no length to cut.
    if (::GetFileType(Native(file)) != FILE_TYPE_DISK) return FileFailure::kNone;
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(Native(file), start, nullptr, FILE_BEGIN)) return Refused(file, ::GetLastError());
    if (!::SetEndOfFile(Native(file))) return Refused(file, ::GetLastError());
    return FileFailure::kNone;
  }

  FileFailure Close(FileHandle file) override {
    FileFailure failure = FileFailure::kNone;
    if (!::CloseHandle(Native(file))) failure = Refused(file, ::GetLastError());
    hostPaths_.erase(file);
    return failure;
  }

  HostFailureNote LastFailure() const override { return last_; }

  std::optional<FileIdentity> Identity(FileHandle file) override { return HandleIdentity(Native(file)); }

  // A handle for the file's attributes alone, shared with every other
  // opening: a shell's own handle on the file (cmd's >DIR.SAV) does not turn
  // it into a sharing violation, as the writer's opening, shared with readers
  // only, would. A directory is let in too, so that it gets an identity.
  std::optional<FileIdentity> IdentityAt(std::string_view canonicalPath) override {
    const WideHostPath host = ResolveHostPath(canonicalPath);
    if (host.failure != FileFailure::kNone) return std::nullopt;
    HANDLE file =
        ::CreateFileW(host.path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FileIdentity> identity = HandleIdentity(file);
    ::CloseHandle(file);
    return identity;
  }

 private:
  OpenResult Opened(OpenResult opened, const std::string& hostPath) {
    if (opened.failure == FileFailure::kNone) hostPaths_[opened.handle] = hostPath;
    return opened;
  }

  // Notes the host's reason for refusing an operation on an open file.
  FileFailure Refused(FileHandle file, DWORD error) {
    last_ = {};
    const auto found = hostPaths_.find(file);
    if (found != hostPaths_.end()) last_.hostPath = found->second;
    last_.reason = WindowsErrorReason(error);
    if (error == ERROR_FILE_TOO_LARGE) last_.hint = std::string(FileSizeLimitHint());
    return FailureFromWin32Error(error, HostCall::kTransfer);
  }

  UINT foundErrorMode_;
  HostFailureNote last_;
  // The host path of each open file, for the note of a failure on it.
  std::map<FileHandle, std::string> hostPaths_;
};

}  // namespace

// No read here waits on another program, and the host has no stop signal.
std::unique_ptr<FileSystem> MakeHostFileSystem(HostEvents*) { return std::make_unique<Win32FileSystem>(); }

}  // namespace bw::platform
