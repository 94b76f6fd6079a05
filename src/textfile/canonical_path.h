#pragma once

#include <string>
#include <string_view>

namespace bw {

namespace platform {
class FileSystem;
}

/// The canonical form of `path`: drive letter, colon, the directory from the
/// root and the name, upper-cased, with dot components resolved and names cut
/// to 8.3. A path that breaks a naming rule raises RunError 64; a relative path
/// on a drive that does not exist raises 68. The empty path is the caller's to
/// refuse (52) before this is asked.
std::string CanonicalForm(std::string_view path, platform::FileSystem& fileSystem);

}  // namespace bw
