#include "files/lock_holder_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace bw::platform {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
  constexpr std::string_view kBlanks = " \t";
  std::vector<std::string_view> words;
  std::size_t start = line.find_first_not_of(kBlanks);
  while (start != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
    words.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(kBlanks, end);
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

// One lock of a table, its words after the line's number: "FLOCK ADVISORY
// WRITE 4242 fe:00:10953059 0 EOF", the kind of lock (POSIX is fcntl's
// process lock, OFDLCK its open-file-description lock, FLOCK flock's),
// ADVISORY or MANDATORY, READ or WRITE, the process, the file and the range.
// A process waiting for the lock has "->" before the kind: it holds nothing.
struct TableLock {
  HeldAs held = HeldAs::kNothing;
  std::int64_t process = 0;
};

TableLock LockOn(const std::vector<std::string_view>& words, std::size_t first, const LockedFile& file,
                 LockFamily family) {
  const std::string_view kind = family == LockFamily::kFlock ? "FLOCK" : "OFDLCK";
  if (words.size() < first + 5 || words[first] != kind || !IsFile(words[first + 4], file)) return {};
  TableLock lock;
  if (words[first + 2] == "WRITE") {
    lock.held = HeldAs::kWriting;
  } else if (words[first + 2] == "READ") {
    lock.held = HeldAs::kReading;
  } else {
    return {};
  }
  if (!ReadWhole(words[first + 3], lock.process)) lock.process = 0;
  return lock;
}

// Calls `each` with every line of `text`.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    each(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

#ifdef __linux__

// Read with the system's calls: a file stream would bring the streams'
// start-up cost into every run for the sake of this one refusal.
std::string ReadAll(const std::string& path) {
  std::string text;
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return text;
  char block[4096];
  for (;;) {
    const ssize_t count = ::read(file, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(block, static_cast<std::size_t>(count));
  }
  ::close(file);
  return text;
}

// The numeric entries of a directory of /proc: processes, or descriptors.
std::vector<long> NumberedEntries(const std::string& directory) {
  std::vector<long> numbers;
  DIR* const listing = ::opendir(directory.c_str());
  if (listing == nullptr) return numbers;
  while (const dirent* entry = ::readdir(listing)) {
    long number = 0;
    const std::string_view name = entry->d_name;
    if (ReadWhole(name, number)) numbers.push_back(number);
  }
  ::closedir(listing);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

bool SameFile(const struct stat& status, const LockedFile& file) {
  return ::major(status.st_dev) == file.major && ::minor(status.st_dev) == file.minor && status.st_ino == file.inode;
}

LockedFile FileOf(const struct stat& status) { return {::major(status.st_dev), ::minor(status.st_dev), status.st_ino}; }

// What process `process` holds on `file` through a descriptor of its own, as
// its /proc/PID/fdinfo shows it: a table line names the process that took a
// lock, which may have ended since, handing its descriptor on (`exec 9>>F;
// flock 9; sleep 60 &` leaves it with sleep); only the descriptors show who
// holds it now.
HeldAs HeldThroughDescriptors(long process, const LockedFile& file, LockFamily family) {
  const std::string base = "/proc/" + std::to_string(process);
  HeldAs held = HeldAs::kNothing;
  for (const long descriptor : NumberedEntries(base + "/fd")) {
    struct stat status {};
    if (::stat((base + "/fd/" + std::to_string(descriptor)).c_str(), &status) != 0 || !SameFile(status, file)) {
      continue;
    }
    held = std::max(held, HeldIn(ReadAll(base + "/fdinfo/" + std::to_string(descriptor)), file, family));
  }
  return held;
}

// Whether `process` runs the same executable file as this one: another run.
// The file's identity, not the command name, which whoever starts a program
// chooses (a copy under another name, `exec -a`, a script named so).
bool RunsThisProgram(long process) {
  struct stat own {};
  struct stat other {};
  return ::stat("/proc/self/exe", &own) == 0 &&
         ::stat(("/proc/" + std::to_string(process) + "/exe").c_str(), &other) == 0 && own.st_dev == other.st_dev &&
         own.st_ino == other.st_ino;
}

std::string CommandOf(long process) {
  std::string command = ReadAll("/proc/" + std::to_string(process) + "/comm");
  while (!command.empty() && command.back() == '\n') command.pop_back();
  return command;
}

// The file a link leads to, where `hostPath` is one; empty otherwise.
std::string LinkTarget(const std::string& hostPath) {
  struct stat status {};
  if (::lstat(hostPath.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return {};
  char* const resolved = ::realpath(hostPath.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string target(resolved);
  std::free(resolved);
  return target;
}

#endif

}  // namespace

FlockHolders FlockHoldersIn(std::string_view table, const LockedFile& file) {
  FlockHolders writer;
  FlockHolders readers;
  ForEachLine(table, [&](std::string_view line) {
    const TableLock lock = LockOn(Words(line), 1, file, LockFamily::kFlock);
    if (lock.held == HeldAs::kNothing) return;
    FlockHolders& holders = lock.held == HeldAs::kWriting ? writer : readers;
    // A writer's lock is held by one opening at a time.
    if (lock.held == HeldAs::kWriting && writer.held == HeldAs::kWriting) return;
    holders.held = lock.held;
    if (lock.process > 0) holders.processes.push_back(lock.process);
  });
  return writer.held != HeldAs::kNothing ? writer : readers;
}

// Each lock line: "lock:\t1: FLOCK  ADVISORY  WRITE 4242 fe:00:10953059 0 EOF".
HeldAs HeldIn(std::string_view fdinfo, const LockedFile& file, LockFamily family) {
  HeldAs held = HeldAs::kNothing;
  ForEachLine(fdinfo, [&](std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 2 || words[0] != "lock:") return;
    held = std::max(held, LockOn(words, 2, file, family).held);
  });
  return held;
}

LockNote LockNoteOf(int descriptor, const std::string& hostPath, LockFamily family) {
  LockNote note;
#ifdef __linux__
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return note;
  const LockedFile file = FileOf(status);
  // This process is looked for only where the table names it (a test's two
  // openings); found among all processes it would be a descriptor handed to it.
  const long self = static_cast<long>(::getpid());
  note.lockedPath = LinkTarget(hostPath);
  // A process the table names is named only while it holds the lock itself;
  // otherwise those that hold it now are looked for among all processes.
  std::vector<long> holders;
  FlockHolders table;
  if (family == LockFamily::kFlock) table = FlockHoldersIn(ReadAll("/proc/locks"), file);
  HeldAs held = table.held;
  for (const std::int64_t process : table.processes) {
    if (HeldThroughDescriptors(static_cast<long>(process), file, family) != HeldAs::kNothing) {
      holders.push_back(static_cast<long>(process));
    }
  }
  if (holders.empty()) {
    for (const long process : NumberedEntries("/proc")) {
      if (process == self) continue;
      const HeldAs through = HeldThroughDescriptors(process, file, family);
      if (through == HeldAs::kNothing) continue;
      holders.push_back(process);
      if (table.held == HeldAs::kNothing) held = std::max(held, through);
    }
  }
  note.shared = held == HeldAs::kReading;
  for (const long process : holders) note.holders.push_back({process, CommandOf(process), RunsThisProgram(process)});
#else
  static_cast<void>(descriptor);
  static_cast<void>(hostPath);
  static_cast<void>(family);
#endif
  return note;
}

// The descriptors' own tables are read, not tried with flock: flock on a
// descriptor whose opening holds a reader's lock would first drop that lock
// to take a writer's, taking it from whoever handed the descriptor on.
bool HoldsFlockThroughInheritedDescriptor(int descriptor) {
#ifdef __linux__
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return false;
  const LockedFile file = FileOf(status);
  for (const long other : NumberedEntries("/proc/self/fd")) {
    if (other == descriptor || other > INT_MAX) continue;
    const int flags = ::fcntl(static_cast<int>(other), F_GETFD);
    if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
    struct stat otherStatus {};
    if (::fstat(static_cast<int>(other), &otherStatus) != 0 || !SameFile(otherStatus, file)) continue;
    if (HeldIn(ReadAll("/proc/self/fdinfo/" + std::to_string(other)), file, LockFamily::kFlock) == HeldAs::kWriting) {
      return true;
    }
  }
#else
  static_cast<void>(descriptor);
#endif
  return false;
}

}  // namespace bw::platform
