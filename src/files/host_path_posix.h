#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "files/file_system.h"

namespace bw::platform {

/// The one drive of this host; its root is the host's root directory.
inline constexpr char kHostDrive = 'C';

/// Whether `drive` (a letter in either case) is the host's drive.
bool IsHostDrive(char drive);

/// The host's working directory in canonical form: backslashes for slashes,
/// a to z in capitals, every other byte as it is, "\" for the root; nothing
/// when the host cannot tell it (it was removed, say).
std::optional<std::string> CanonicalWorkingDirectory();

/// Where a canonical path leads on the host: a path to hand to the system
/// calls, or why there is none.
struct HostPath {
  HostPath() = default;
  HostPath(std::string hostPath,
           FileFailure hostFailure = FileFailure::kNone)  // NOLINT: brace-built as {path, failure}
      : path(std::move(hostPath)), failure(hostFailure) {}

  std::string path;
  FileFailure failure = FileFailure::kNone;
  /// With kPathNotFound: the host directory that is missing or no directory.
  std::string missingDirectory;
  /// When the last name has no entry: an entry of its directory that is
  /// nearly that name (a blank or an extension more), else empty.
  std::string nearName;
};

/// Finds the host file that `canonicalPath` ("C:\DIR\NAME.EXT", with '\' or '/'
/// as separators) names. The part that spells the working directory or one of
/// its ancestors is that directory itself; each further name is the entry of
/// exactly that name, else the byte-wise smallest entry equal to it when a to z
/// are compared without case. A last name without an entry keeps its spelling,
/// so a file created there gets it. Fails with kNoDevice on another drive and
/// with kPathNotFound when a directory on the way is missing or no directory,
/// which is then named from the host's root ("/srv/bbs/NODIR") for a person,
/// however the walk reached it.
HostPath ResolveHostPath(std::string_view canonicalPath);

/// The host's working directory as the host names it; empty when it cannot tell.
std::string HostWorkingDirectoryName();

}  // namespace bw::platform
