/*
 * Fetches the system's text for an error number, trims its ending and appends the number.
 */
#include <windows.h>

#include "core/system_reason.h"

namespace bw {

std::string WindowsErrorReason(std::uint32_t error) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence the
  // cast; IGNORE_INSERTS leaves marks such as %1 as they are, since no arguments are passed.
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string words = length != 0 && text != nullptr ? std::string(text, length) : std::string("unknown reason");
  if (text != nullptr) ::LocalFree(text);
  // FormatMessage ends its text with a full stop and CR LF.
  while (!words.empty() &&
         (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.')) {
    words.pop_back();
  }
  return words + " (GetLastError " + std::to_string(error) + ")";
}

}  // namespace bw
