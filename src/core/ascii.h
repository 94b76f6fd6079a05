#pragma once

#include <string>
#include <string_view>

namespace bw {

/// `byte` made a capital when it is one of a to z; every other byte as it is,
/// those from 0x80 up too: names and entries are upper-cased as DOS did it,
/// whatever the host's locale says about the characters of a code page.
constexpr char AsciiUpper(char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - ('a' - 'A')) : byte;
}

/// `text` with a to z made capitals and every other byte unchanged.
inline std::string AsciiUpperCased(std::string text) {
  for (char& byte : text) byte = AsciiUpper(byte);
  return text;
}

/// Whether `left` and `right` are equal when a to z are compared without
/// case; every other byte must match exactly.
constexpr bool AsciiCaseBlindEqual(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (AsciiUpper(left[i]) != AsciiUpper(right[i])) return false;
  }
  return true;
}

}  // namespace bw
