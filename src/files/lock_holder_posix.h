#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_error.h"

namespace bw::platform {

/// Where a file lies on the host, as the kernel's table of locks names it:
/// the major and minor numbers of its device and its inode.
struct LockedFile {
  unsigned major = 0;
  unsigned minor = 0;
  std::uint64_t inode = 0;
};

/// The kinds of lock that Linux's tables tell apart: flock's, which belongs
/// to an open file description and which the program takes, and fcntl's
/// open-file-description lock, which the program takes beside a lock it
/// inherited (lock_holder_posix.cpp says why).
enum class LockFamily { kFlock, kOpenFileDescription };

/// What a table shows held on a file: nothing, a reader's lock, a writer's.
enum class HeldAs { kNothing, kReading, kWriting };

/// The holders of an flock on `file` in `table`, the text of Linux's
/// /proc/locks: the process of the writer's lock where there is one, else
/// those of the readers' locks (shared: several may hold one at once). A
/// process the kernel shows as 0 (outside this pid namespace) is left out.
struct FlockHolders {
  HeldAs held = HeldAs::kNothing;
  std::vector<std::int64_t> processes;
};
FlockHolders FlockHoldersIn(std::string_view table, const LockedFile& file);

/// What the text of /proc/PID/fdinfo/FD shows that descriptor's open file
/// description holding on `file`, of the locks of `family`.
HeldAs HeldIn(std::string_view fdinfo, const LockedFile& file, LockFamily family);

/// Who holds the lock of `family` that kept the opening `descriptor` (of the
/// host path `hostPath`) from locking its file: the processes that hold it
/// through a descriptor of their own, each with its command name and whether
/// it runs this program, and the file that is locked where `hostPath` is a
/// link. Empty holders where the host does not tell (not Linux, no /proc).
LockNote LockNoteOf(int descriptor, const std::string& hostPath, LockFamily family);

/// Whether this process holds a writer's flock on the file open as
/// `descriptor` through a descriptor it was started with (`flock DIR.SAV
/// brindlewheat` hands the run the locked file so): one that an exec let
/// through, which every descriptor the program opens itself (O_CLOEXEC) is not.
bool HoldsFlockThroughInheritedDescriptor(int descriptor);

}  // namespace bw::platform
