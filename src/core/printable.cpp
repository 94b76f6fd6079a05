/*
 * Cuts the input before escaping it, so `limit` counts source bytes and the text shown can be up
 * to four times as long, plus the note.
 */
#include "core/printable.h"

namespace bw {

std::string Printable(std::string_view bytes, std::size_t limit) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  const std::string_view kept = bytes.substr(0, limit);
  for (const char byte : kept) {
    // A plain char may be negative; as unsigned, 0xE9 gives the digits E and 9 instead of an index
    // outside kDigits.
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x20 && code < 0x7F) {
      shown += byte;
    } else {
      shown += "\\x";
      shown += kDigits[code >> 4];
      shown += kDigits[code & 0xF];
    }
  }
  if (kept.size() < bytes.size()) shown += "[... " + std::to_string(bytes.size()) + " bytes]";
  return shown;
}

}  // namespace bw
