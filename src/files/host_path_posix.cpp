#include "files/host_path_posix.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/ascii.h"
#include "files/host_error_posix.h"
#include "files/near_name.h"

namespace bw::platform {
namespace {

bool IsSeparator(char byte) { return byte == '\\' || byte == '/'; }

// Equal as AsciiCaseBlindEqual finds it (the canonical form upper-cases a to
// z and nothing else), and a slash matches a backslash: a host name may hold
// a backslash, which its canonical form cannot tell from a separator.
bool SameCanonicalBytes(std::string_view path, std::string_view hostName) {
  if (path.size() != hostName.size()) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    bool bothSeparators = IsSeparator(path[i]) && IsSeparator(hostName[i]);
    if (!bothSeparators && AsciiUpper(path[i]) != AsciiUpper(hostName[i])) return false;
  }
  return true;
}

std::optional<std::string> HostWorkingDirectory() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

// The non-empty names between the separators of `path`.
std::vector<std::string_view> Components(std::string_view path, bool (*isSeparator)(char)) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      if (i > start) components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return components;
}

bool IsHostSeparator(char byte) { return byte == '/'; }

std::string Join(const std::string& directory, std::string_view name) {
  std::string joined = directory;
  if (joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// How much of `rooted` (a path from the root) spells the working directory's
// first components: their count and the offset just behind them.
struct AncestorMatch {
  std::size_t depth = 0;
  std::size_t end = 0;
};

AncestorMatch MatchWorkingDirectory(std::string_view rooted, const std::vector<std::string_view>& workingComponents) {
  AncestorMatch match;
  for (std::string_view component : workingComponents) {
    std::size_t start = match.end;
    while (start < rooted.size() && IsSeparator(rooted[start])) ++start;
    if (start == match.end || rooted.size() - start < component.size()) break;
    std::size_t after = start + component.size();
    if (after < rooted.size() && !IsSeparator(rooted[after])) break;
    if (!SameCanonicalBytes(rooted.substr(start, component.size()), component)) break;
    ++match.depth;
    match.end = after;
  }
  return match;
}

// The host directory from which the rest of a rooted path is looked up: the
// deepest ancestor of the working directory that the path spells, reached
// relative to the working directory so that its length does not matter, and
// the same directory named from the root, for a person.
struct StartDirectory {
  std::string relative;
  std::string absolute;
};

StartDirectory StartOf(std::string_view& rooted) {
  std::optional<std::string> working = HostWorkingDirectory();
  if (!working) return {"/", "/"};
  std::vector<std::string_view> components = Components(*working, IsHostSeparator);
  AncestorMatch match = MatchWorkingDirectory(rooted, components);
  rooted.remove_prefix(match.end);
  if (match.depth == components.size()) return {".", *working};
  if (match.depth == 0) return {"/", "/"};
  std::string climb = "..";
  for (std::size_t up = components.size() - match.depth; up > 1; --up) climb += "/..";
  std::string absolute;
  // Appended piece by piece: GCC 12 at -O3 takes "/" + std::string(...) for
  // an overlapping copy of 2^63 bytes and warns, which -Werror would make a
  // failed Release build.
  for (std::size_t i = 0; i < match.depth; ++i) absolute.append("/").append(components[i]);
  return {climb, absolute};
}

// The byte-wise smallest entry of `directory` whose name equals `name` with
// a to z compared without case (string_view compares bytes as unsigned); the
// near name found on the way is kept in `nearName`.
std::optional<std::string> SmallestCaseMatch(const std::string& directory, std::string_view name,
                                             std::string& nearName) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  std::optional<std::string> smallest;
  while (const dirent* entry = ::readdir(stream)) {
    std::string_view candidate(entry->d_name);
    if (AsciiCaseBlindEqual(candidate, name)) {
      if (!smallest || candidate < *smallest) smallest = std::string(candidate);
    } else if (IsNearName(candidate, name) && (nearName.empty() || candidate < nearName)) {
      nearName.assign(candidate);
    }
  }
  ::closedir(stream);
  return smallest;
}

// The name under which `name` stands in `directory`, or kNotFound, with a near
// name of the directory in `nearName` when one is there.
FileFailure FindEntry(const std::string& directory, std::string_view name, std::string& entry, std::string& nearName) {
  struct stat status {};
  if (::lstat(Join(directory, name).c_str(), &status) == 0) {
    entry.assign(name);
    return FileFailure::kNone;
  }
  if (errno != ENOENT) return FailureFromErrno(errno, HostCall::kTransfer);
  std::optional<std::string> match = SmallestCaseMatch(directory, name, nearName);
  if (!match) return FileFailure::kNotFound;
  entry = std::move(*match);
  return FileFailure::kNone;
}

// Steps from `directory` into its subdirectory `name`.
FileFailure EnterDirectory(std::string& directory, std::string_view name) {
  std::string entry;
  std::string nearName;
  FileFailure failure = FindEntry(directory, name, entry, nearName);
  if (failure == FileFailure::kNotFound) return FileFailure::kPathNotFound;
  if (failure != FileFailure::kNone) return failure;
  std::string next = Join(directory, entry);
  struct stat status {};
  if (::stat(next.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return FileFailure::kPathNotFound;
  }
  directory = std::move(next);
  return FileFailure::kNone;
}

HostPath WalkFrom(std::string directory, std::string_view rest) {
  std::vector<std::string_view> names = Components(rest, IsSeparator);
  if (names.empty()) return {directory};
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    FileFailure failure = EnterDirectory(directory, names[i]);
    if (failure != FileFailure::kNone) {
      HostPath refused{{}, failure};
      if (failure == FileFailure::kPathNotFound) refused.missingDirectory = Join(directory, names[i]);
      return refused;
    }
  }
  std::string entry;
  std::string nearName;
  FileFailure failure = FindEntry(directory, names.back(), entry, nearName);
  if (failure == FileFailure::kNotFound) {
    entry.assign(names.back());
  } else if (failure != FileFailure::kNone) {
    return {{}, failure};
  }
  std::string path = Join(directory, entry);
  // A trailing separator says the name is a directory; the host then refuses
  // a file there as it would.
  if (IsSeparator(rest.back())) path += '/';
  HostPath found{path};
  found.nearName = std::move(nearName);
  return found;
}

}  // namespace

bool IsHostDrive(char drive) { return AsciiUpper(drive) == kHostDrive; }

std::string HostWorkingDirectoryName() { return HostWorkingDirectory().value_or(std::string()); }

std::optional<std::string> CanonicalWorkingDirectory() {
  std::optional<std::string> working = HostWorkingDirectory();
  if (!working) return std::nullopt;
  std::string canonical;
  canonical.reserve(working->size());
  for (char byte : *working) canonical += byte == '/' ? '\\' : AsciiUpper(byte);
  return canonical;
}

HostPath ResolveHostPath(std::string_view canonicalPath) {
  std::string_view rest = canonicalPath;
  // A path without drive or root is taken as DOS takes it: on the current
  // drive, from its current directory.
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!IsHostDrive(rest[0])) return {{}, FileFailure::kNoDevice};
    rest.remove_prefix(2);
  }
  if (rest.empty() || !IsSeparator(rest.front())) return WalkFrom(".", rest);
  const StartDirectory start = StartOf(rest);
  HostPath found = WalkFrom(start.relative, rest);
  // The missing directory is named from the root, not by the way the walk
  // took to it ("./NODIR", "../../NODIR"): a person reads it.
  if (!found.missingDirectory.empty() && start.relative != start.absolute) {
    found.missingDirectory = start.absolute + found.missingDirectory.substr(start.relative.size());
  }
  return found;
}

}  // namespace bw::platform
