#pragma once

#include <cstdint>
#include <string_view>

namespace bw::platform {

/// Where a file lies on the host, as the kernel's table of locks names it:
/// the major and minor numbers of its device and its inode.
struct LockedFile {
  unsigned major = 0;
  unsigned minor = 0;
  std::uint64_t inode = 0;
};

/// The process that `table`, the text of Linux's /proc/locks, shows holding
/// an flock for writing on `file`; 0 when no line does, and where the kernel
/// shows 0 itself (a process outside this one's pid namespace).
std::int64_t FlockWriterIn(std::string_view table, const LockedFile& file);

/// The same for the file open as `descriptor`, from this host's own table; 0
/// on a host that has none (not Linux) or when it cannot be read.
std::int64_t FlockWriterOf(int descriptor);

}  // namespace bw::platform
