#pragma once

#include <string_view>

namespace bw::picture {

/// The glyph that the PC's character set (code page 437) shows for `byte`, as
/// UTF-8: 0x20 to 0x7E as themselves, the other bytes as the PC draws them
/// (0x01 a smiling face, 0x7F a house, 0xB0 light shade, 0xFF a no-break
/// space), 0x00 as a blank. Never holds a byte below 0x20.
std::string_view Cp437Glyph(unsigned char byte);

}  // namespace bw::picture
