/*
 * Checks the UTF-8 text given for each byte of the PC character set: by known samples, by
 * printable ASCII standing for itself, and by rules that all 256 bytes must meet. The last test
 * reads each glyph with a strict decoder of its own, so a badly encoded entry fails even if no
 * sample names it.
 */
#include "picture/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace bw::picture {
namespace {

struct GlyphCase {
  unsigned char byte;
  const char* utf8;
};

TEST(Cp437Glyph, ShowsTheWellKnownPcCharacters) {
  const GlyphCase cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x03, "♥"}, {0x07, "•"}, {0x0A, "◙"}, {0x0D, "♪"}, {0x1A, "→"}, {0x1B, "←"},
      {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0xB0, "░"},
      {0xB3, "│"}, {0xC9, "╔"}, {0xDB, "█"}, {0xE1, "ß"}, {0xE3, "π"}, {0xF8, "°"}, {0xFE, "■"}, {0xFF, "\xC2\xA0"},
  };
  for (const GlyphCase& c : cases) {
    // Converted to int, since a stream would print an unsigned char as a character.
    EXPECT_EQ(Cp437Glyph(c.byte), c.utf8) << "byte 0x" << std::hex << int{c.byte};
  }
}

TEST(Cp437Glyph, PrintableAsciiStandsForItself) {
  for (int byte = 0x20; byte <= 0x7E; ++byte) {
    EXPECT_EQ(Cp437Glyph(static_cast<unsigned char>(byte)), std::string(1, static_cast<char>(byte))) << byte;
  }
}

// Decodes one well-formed UTF-8 sequence of `text` in shortest form; returns
// -1 for anything else (stray continuation, overlong form, surrogate, cut short, extra bytes).
long DecodeSingle(std::string_view text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t size = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 0;
  if (size == 0 || text.size() != size) return -1;
  // The mask keeps the lead byte's payload bits. For E2 98 BA, size 3 gives the mask 0x0F and the
  // value 2, then 0x98, then 0x263A.
  long value = size == 1 ? lead : lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    value = (value << 6) | (next & 0x3F);
  }
  // Indexed by size: C0 80 decodes to 0, below 0x80, and is refused as overlong.
  const long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[size] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return -1;
  return value;
}

TEST(Cp437Glyph, EveryGlyphIsOneVisibleCharacterInValidUtf8) {
  std::set<std::string> seen;
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const std::string_view glyph = Cp437Glyph(static_cast<unsigned char>(byte));
    for (const char c : glyph) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "byte " << byte;
    const long codePoint = DecodeSingle(glyph);
    EXPECT_NE(codePoint, -1) << "byte " << byte << " is not one valid UTF-8 character";
    // Covers DEL and the controls that UTF-8 writes in two bytes, which the byte check above lets
    // through; the no-break space of 0xFF, A0, lies just past them.
    EXPECT_FALSE(codePoint >= 0x7F && codePoint <= 0x9F) << "byte " << byte << " maps to a control character";
    // Two bytes showing the same glyph would point to a slip in the table;
    // only 0x00 shares its blank with 0x20.
    if (byte != 0x00) {
      // The second member of insert's result is false when the glyph was already in the set.
      EXPECT_TRUE(seen.insert(std::string(glyph)).second) << "byte " << byte << " repeats a glyph";
    }
  }
}

}  // namespace
}  // namespace bw::picture
