#include <string>
#include <string_view>

#include "core/host_words.h"

namespace bw {
namespace {

// `name` between single quotes, as PowerShell takes a literal string.
std::string PowerShellWord(std::string_view name) {
  std::string word = "'";
  for (const char byte : name) word += byte == '\'' ? std::string("''") : std::string(1, byte);
  return word + "'";
}

}  // namespace

// PowerShell's own text commands (Get-Content, Set-Content) decode and encode
// by the code page or UTF-8 and would change the bytes of a list in code page
// 437; the file's bytes are taken as Latin-1, which maps each byte to one
// character and back, and ReadAllBytes looks for no byte-order mark.
std::string LineEndFix(std::string_view name) {
  return "in Notepad, Save as with Windows (CR LF) line ends and the encoding ANSI; or in PowerShell: $f = "
         "(Resolve-Path " +
         PowerShellWord(name) +
         ").Path; $e = [Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText($f, "
         "($e.GetString([IO.File]::ReadAllBytes($f)) -replace '\\r?\\n', \"`r`n\"), $e)";
}

std::string_view ByteOrderMarkFix() {
  return ": in Notepad, Save as with the encoding ANSI, or \"UTF-8\" where it also offers \"UTF-8 with BOM\"; or in "
         "PowerShell: $f = (Resolve-Path 'BRNDL.CFG').Path; $b = [IO.File]::ReadAllBytes($f); "
         "[IO.File]::WriteAllBytes($f, $b[3..($b.Length - 1)])";
}

std::string NoSuchDrive(std::string_view drive) { return "no drive " + std::string(drive) + " on this computer"; }

std::string_view OtherDriveHint() {
  return "write the path with a drive that this computer has, or from the working directory";
}

// Windows may keep a short name of its own beside a long one (dir /x shows
// it), but not always, and never the one the 8.3 cut makes.
std::string EightThreeNameHint(std::string_view hostName, std::string_view shortName) {
  return "copy or rename \"" + std::string(hostName) + "\" to " + std::string(shortName) +
         ", or write its own short name (dir /x shows it) in BRNDL.CFG";
}

std::string NullDeviceRedirection(int descriptor) {
  return (descriptor == 1 ? std::string(">") : std::to_string(descriptor) + ">") + "NUL";
}

// Windows sets no limit on a file's size for a process; a file system's own
// (4 GB less a byte on FAT32) is the limit met there.
std::string_view FileSizeLimitHint() {
  return "DIR.SAV met the largest size a file may have on that disk's file system (4 GB on FAT32): put it on a "
         "disk formatted NTFS, then run again";
}

std::string_view ManualPointer() { return "The manual: manual.txt beside brindlewheat.exe"; }

std::string_view CountsCommand() {
  return "$w = (Get-Content FILE -Tail 1).Trim() -split '\\s+'; \"$($w[-7]) $($w[-3])\"";
}

}  // namespace bw
