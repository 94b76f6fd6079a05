#pragma once

#include <string>
#include <string_view>

namespace bw {

namespace platform {
class FileSystem;
}

/// The canonical form of `path`: drive letter, colon, the directory from the
/// root and the name, upper-cased (a to z only), with dot components resolved
/// and names cut to 8.3. Backslash and slash both separate and are kept as
/// typed. A path without its own root continues the current directory of its
/// drive, which is taken as the host gives it: the naming rules and the limit
/// of 128 bytes (counted as "C:\" and the part the path itself names) apply
/// only to what `path` says. A path that breaks a naming rule, holds a
/// wildcard or an empty component, or has a colon anywhere but after a drive
/// letter (so also a device prefix such as CONS:) raises RunError 64; a
/// relative path on a drive that does not exist raises 68. The empty path is
/// the caller's to refuse (52) before this is asked.
std::string CanonicalForm(std::string_view path, platform::FileSystem& fileSystem);

/// Whether the one name `name` (no separator in it) is an 8.3 name: at most
/// 8 bytes before its dot, or in all without one, and at most 3 after it.
bool IsEightThreeName(std::string_view name);

/// The one name `name` as the canonical form holds it: a to z upper-cased;
/// without a dot, a ninth byte begins the extension; the extension cut to 3
/// bytes, and a dot with nothing after it dropped. Checks no naming rule (a
/// name whose dot comes after its eighth byte keeps all that stands before).
std::string EightThreeCut(std::string_view name);

}  // namespace bw
