#include "files/lock_holder_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

namespace bw::platform {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = line.find_first_not_of(' ');
  while (start != std::string_view::npos) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(' ', end);
  }
  return words;
}

template <typename Number>
bool ReadWhole(std::string_view text, Number& number, int base = 10) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number, base);
  return error == std::errc() && stop == end && !text.empty();
}

// "fe:00:10953059": the device's major and minor numbers in hexadecimal, then
// the inode in decimal.
bool IsFile(std::string_view where, const LockedFile& file) {
  const std::size_t first = where.find(':');
  const std::size_t second = first == std::string_view::npos ? first : where.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  unsigned major = 0;
  unsigned minor = 0;
  std::uint64_t inode = 0;
  return ReadWhole(where.substr(0, first), major, 16) &&
         ReadWhole(where.substr(first + 1, second - first - 1), minor, 16) &&
         ReadWhole(where.substr(second + 1), inode) && major == file.major && minor == file.minor &&
         inode == file.inode;
}

}  // namespace

// Each line: "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10953059 0 EOF", its number,
// the kind of lock (POSIX and OFDLCK are fcntl's locks, not the flock sought),
// ADVISORY or MANDATORY, READ or WRITE, the process, the file and the range.
// A process waiting for the lock has "->" before the kind: it holds nothing.
std::int64_t FlockWriterIn(std::string_view table, const LockedFile& file) {
  while (!table.empty()) {
    const std::size_t end = std::min(table.find('\n'), table.size());
    const std::vector<std::string_view> words = Words(table.substr(0, end));
    table.remove_prefix(std::min(end + 1, table.size()));
    std::int64_t process = 0;
    if (words.size() >= 6 && words[1] == "FLOCK" && words[3] == "WRITE" && ReadWhole(words[4], process) &&
        IsFile(words[5], file) && process > 0) {
      return process;
    }
  }
  return 0;
}

std::int64_t FlockWriterOf(int descriptor) {
#ifdef __linux__
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return 0;
  // Read with the system's calls: a file stream would bring the streams'
  // start-up cost into every run for the sake of this one refusal.
  const int table = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (table < 0) return 0;
  std::string text;
  char block[4096];
  for (;;) {
    const ssize_t count = ::read(table, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(block, static_cast<std::size_t>(count));
  }
  ::close(table);
  return FlockWriterIn(text, {::major(status.st_dev), ::minor(status.st_dev), status.st_ino});
#else
  static_cast<void>(descriptor);
  return 0;
#endif
}

}  // namespace bw::platform
