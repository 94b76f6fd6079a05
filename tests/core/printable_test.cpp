/*
 * Compares Printable's result with the exact text expected for each sample: the sampled bytes from
 * space to tilde stay as they are, the others become \x and two upper-case hex digits.
 */
#include "core/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

struct Shown {
  std::string bytes;
  std::string shown;
};

TEST(Printable, ShowsOnlyPrintableAsciiAndCutsPastTheLimit) {
  const Shown cases[] = {
      {"UPLOADS.LST", "UPLOADS.LST"},
      {"", ""},
      {std::string("A\0B", 3), "A\\x00B"},
      {"\x1B[2J\r\n\t", "\\x1B[2J\\x0D\\x0A\\x09"},
      {"\x7F\x80\xEF\xBB\xBF\xFF", "\\x7F\\x80\\xEF\\xBB\\xBF\\xFF"},
      {" ~", " ~"},
      {std::string(80, 'a'), std::string(80, 'a')},
      {std::string(81, 'a'), std::string(80, 'a') + "[... 81 bytes]"},
      {std::string(10'000'000, '\x1B'),
       [] {
         // The limit counts input bytes, not characters shown: 80 escapes make 320 characters
         // before the note.
         std::string shown;
         for (int i = 0; i < 80; ++i) shown += "\\x1B";
         return shown + "[... 10000000 bytes]";
       }()},
  };
  for (const Shown& c : cases) {
    EXPECT_EQ(Printable(c.bytes), c.shown) << "of " << c.bytes.size() << " bytes";
  }
  EXPECT_EQ(Printable("abcdef", 3), "abc[... 6 bytes]");
}

}  // namespace
}  // namespace bw
