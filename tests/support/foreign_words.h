#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bw::testing {

/// Whether the program under test was built for Windows: the unit tests ask
/// their own build; the end-to-end runs of tools/run-windows-tests, which
/// start the Windows program from the Linux test binary, are told by
/// BRINDLEWHEAT_PROGRAM_HOST=windows.
#ifdef _WIN32
inline constexpr bool kBuiltForWindows = true;
#else
inline constexpr bool kBuiltForWindows = false;
#endif

/// The words of `text`, as whole words (runs of letters and digits), that
/// name the other host's tools or the other host itself: for Windows
/// (`forWindows`) unix2dos, sed, man, awk, ln and Linux; for Linux Notepad
/// and PowerShell. Empty when the text speaks only of its own host.
inline std::vector<std::string> ForeignWords(std::string_view text, bool forWindows) {
  static const std::vector<std::string> kLinuxWords{"unix2dos", "sed", "man", "awk", "ln", "Linux"};
  static const std::vector<std::string> kWindowsWords{"Notepad", "PowerShell"};
  const std::vector<std::string>& foreign = forWindows ? kLinuxWords : kWindowsWords;
  const auto isWordByte = [](char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
  };
  std::vector<std::string> found;
  for (std::size_t start = 0; start < text.size();) {
    if (!isWordByte(text[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < text.size() && isWordByte(text[end])) ++end;
    const std::string word(text.substr(start, end - start));
    for (const std::string& name : foreign) {
      if (word == name) found.push_back(word);
    }
    start = end;
  }
  return found;
}

}  // namespace bw::testing
