#include "core/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

// Only a to z change: a locale's upper-casing would also change bytes of the
// code page (0xE0 is a lower-case letter in Latin-1), which DOS left alone.
TEST(Ascii, UpperCasesOnlyAToZ) {
  std::string every;
  std::string expected;
  for (int byte = 0; byte < 256; ++byte) {
    every.push_back(static_cast<char>(byte));
    expected.push_back(static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 32 : byte));
  }
  EXPECT_EQ(AsciiUpperCased(every), expected);
}

TEST(Ascii, CaseBlindCompareFoldsOnlyAToZ) {
  struct Case {
    const char* left;
    const char* right;
    bool equal;
  };
  const Case cases[] = {
      {"UPLOADS.LST", "uploads.lst", true},
      {"Dir.Sav", "dIR.sAV", true},
      {"", "", true},
      {"A", "AB", false},
      {"AB", "A", false},
      {"@", "`", false},  // 0x40 and 0x60 differ by the case bit but are no letters
      {"[", "{", false},
      {"\xC4", "\xE4", false},  // only a to z fold, never the code page's letters
      {"\xE4", "\xE4", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsciiCaseBlindEqual(c.left, c.right), c.equal) << '"' << c.left << "\" ~ \"" << c.right << '"';
  }
}

}  // namespace
}  // namespace bw
