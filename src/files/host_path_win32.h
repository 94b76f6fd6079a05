#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace bw::platform {

/// The code page in which the bytes of a path name characters: the PC's own,
/// 437, whatever the ANSI or OEM code page of this Windows is set to, so that a
/// settings file written on the PC names the same file here.
inline constexpr unsigned kPathCodePage = 437;

/// `bytes` as Windows characters, each byte by code page 437.
std::wstring WideFromPathBytes(std::string_view bytes);
/// `wide` as bytes of code page 437; a character that the code page lacks
/// becomes '?', which no name the program is given may hold.
std::string PathBytesFromWide(std::wstring_view wide);

/// The drive letter of the process's current directory, a capital; '@', a
/// drive that never exists, when the current directory is a network share
/// reached without a drive letter, so that every name relative to it fails
/// as on a missing drive rather than landing on another drive.
char HostCurrentDrive();

/// The current directory of `drive` (a letter in either case), in canonical
/// form without the drive: a to z in capitals, "\" for the root; nothing when
/// the drive does not exist.
std::optional<std::string> CanonicalCurrentDirectory(char drive);

/// Where a canonical path leads on Windows: the name to hand to CreateFileW,
/// or why there is none.
struct WideHostPath {
  std::wstring path;
  FileFailure failure = FileFailure::kNone;
};

/// The Windows name for `canonicalPath` ("C:\DIR\NAME.EXT", '\' or '/' as
/// separators). The part that spells the current directory of its drive, or
/// one of that directory's ancestors, is that directory under its own name,
/// whatever characters it holds; the rest is converted by code page 437.
/// Fails with kNoDevice on a drive that does not exist.
WideHostPath ResolveHostPath(std::string_view canonicalPath);

}  // namespace bw::platform
