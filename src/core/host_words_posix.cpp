#include <string>
#include <string_view>

#include "core/host_words.h"

namespace bw {
namespace {

// `name` as one word of a shell's command: quoted unless it is plain.
std::string ShellWord(std::string_view name) {
  constexpr std::string_view kPlain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-+";
  if (!name.empty() && name.find_first_not_of(kPlain) == std::string_view::npos) return std::string(name);
  std::string word = "'";
  for (const char byte : name) word += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
  return word + "'";
}

}  // namespace

std::string LineEndFix(std::string_view name) {
  // A list's name may hold what a shell acts on (a DOS name may hold $, `,
  // ( and '): quoted, the command pasted from this line touches that file only.
  const std::string file = ShellWord(name);
  return "unix2dos " + file + ", or sed -i 's/$/\\r/' " + file;
}

std::string_view ByteOrderMarkFix() { return " (for example with sed -i '1s/^\\xEF\\xBB\\xBF//' BRNDL.CFG)"; }

std::string NoSuchDrive(std::string_view drive) { return "no drive " + std::string(drive) + " on this host"; }

std::string_view OtherDriveHint() {
  return "on Linux only C: exists, the root directory: write the path from the working directory, or as C:\\ and the "
         "path from the root";
}

std::string EightThreeNameHint(std::string_view hostName, std::string_view shortName) {
  return "give it that name with a link beside it: ln -s " + ShellWord(hostName) + " " + ShellWord(shortName);
}

std::string NullDeviceRedirection(int descriptor) {
  return (descriptor == 1 ? std::string(">") : std::to_string(descriptor) + ">") + "/dev/null";
}

std::string_view FileSizeLimitHint() {
  return "DIR.SAV met the limit on a file's size that this run was started under (ulimit -f): raise it, or run "
         "without it, then run again";
}

std::string_view ManualPointer() { return "The manual: man brindlewheat"; }

std::string_view CountsCommand() { return "tail -n 1 FILE | awk '{ print $(NF-6), $(NF-2) }'"; }

}  // namespace bw
