#include "files/host_path_win32.h"

#include <windows.h>

#include <vector>

#include "core/ascii.h"

namespace bw::platform {
namespace {

bool IsSeparator(wchar_t character) { return character == L'\\' || character == L'/'; }

bool IsDriveLetter(char letter) {
  letter = AsciiUpper(letter);
  return letter >= 'A' && letter <= 'Z';
}

bool DriveExists(char letter) {
  if (!IsDriveLetter(letter)) return false;
  return (::GetLogicalDrives() >> (AsciiUpper(letter) - 'A') & 1u) != 0;
}

// The current directory of an existing drive as Windows keeps it:
// "X:\" or "X:\DIR\SUB" without a trailing backslash.
std::optional<std::wstring> WideCurrentDirectory(char letter) {
  if (!DriveExists(letter)) return std::nullopt;
  const wchar_t drive[] = {static_cast<wchar_t>(AsciiUpper(letter)), L':', L'\0'};
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    DWORD length = ::GetFullPathNameW(drive, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      // Wine keeps the current directory of the current drive with a
      // trailing backslash; only the root has one here.
      if (length > 3 && buffer[length - 1] == L'\\') --length;
      return std::wstring(buffer.data(), length);
    }
    buffer.resize(length + 1);
  }
}

// The names between the separators of `path`, empty ones left out.
template <typename Char>
std::vector<std::basic_string_view<Char>> Components(std::basic_string_view<Char> path) {
  std::vector<std::basic_string_view<Char>> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(static_cast<wchar_t>(path[i]))) {
      if (i > start) components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return components;
}

std::string CanonicalName(std::wstring_view wide) { return AsciiUpperCased(PathBytesFromWide(wide)); }

// Past this length Windows wants a full name ("X:\...") marked as such.
void MarkIfLong(std::wstring& fullPath) {
  if (fullPath.size() >= MAX_PATH) fullPath.insert(0, L"\\\\?\\");
}

}  // namespace

std::wstring WideFromPathBytes(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  int length = ::MultiByteToWideChar(kPathCodePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(kPathCodePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

std::string PathBytesFromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // No best fit: a character the code page lacks must not pass for another
  // one, or two different directories could get the same canonical name.
  int length = ::WideCharToMultiByte(kPathCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?", nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(kPathCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), length, "?", nullptr);
  return bytes;
}

char HostCurrentDrive() {
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length = 0;
  while ((length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data())) >= buffer.size()) {
    buffer.resize(length + 1);
  }
  if (length >= 2 && buffer[1] == L':' && buffer[0] < 0x80 && IsDriveLetter(static_cast<char>(buffer[0]))) {
    return AsciiUpper(static_cast<char>(buffer[0]));
  }
  return '@';
}

std::optional<std::string> CanonicalCurrentDirectory(char drive) {
  std::optional<std::wstring> wide = WideCurrentDirectory(drive);
  if (!wide || wide->size() < 3) return std::nullopt;
  return CanonicalName(std::wstring_view(*wide).substr(2));
}

WideHostPath ResolveHostPath(std::string_view canonicalPath) {
  if (canonicalPath.size() < 2 || canonicalPath[1] != ':') return {WideFromPathBytes(canonicalPath)};
  const char drive = canonicalPath[0];
  if (!DriveExists(drive)) return {{}, FileFailure::kNoDevice};
  const std::string_view rest = canonicalPath.substr(2);
  std::wstring path{static_cast<wchar_t>(AsciiUpper(drive)), L':'};
  // Without a root Windows continues the drive's current directory itself.
  if (rest.empty() || !IsSeparator(static_cast<wchar_t>(rest.front()))) return {path + WideFromPathBytes(rest)};

  const std::vector<std::string_view> names = Components(rest);
  std::size_t matched = 0;
  if (std::optional<std::wstring> current = WideCurrentDirectory(drive)) {
    // The names of the current directory are taken as Windows has them: the
    // canonical form may have lost characters that code page 437 lacks.
    const std::vector<std::wstring_view> currentNames = Components(std::wstring_view(*current).substr(2));
    while (matched < names.size() && matched < currentNames.size() &&
           AsciiCaseBlindEqual(names[matched], CanonicalName(currentNames[matched]))) {
      path += L'\\';
      path += currentNames[matched];
      ++matched;
    }
  }
  for (std::size_t i = matched; i < names.size(); ++i) {
    path += L'\\';
    path += WideFromPathBytes(names[i]);
  }
  if (names.empty() || IsSeparator(static_cast<wchar_t>(rest.back()))) path += L'\\';
  MarkIfLong(path);
  return {path};
}

}  // namespace bw::platform
