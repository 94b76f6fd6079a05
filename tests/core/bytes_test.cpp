#include "core/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

// Both copies, the one the build uses and the eight-a-step one that stands
// in where SSE2 is missing, against a byte-by-byte reference: every length
// around the steps, a control byte at every place (the lowest and the
// highest, 0x00 and 0x1F) or none, and bytes with the top bit set, which an
// unsigned compare must not take for control bytes.
TEST(PlainCopy, CopiesEveryByteAndFindsAnyControlByte) {
  for (std::size_t count = 0; count <= 130; ++count) {
    std::string plain;
    for (std::size_t i = 0; i < count; ++i) plain += static_cast<char>(i % 3 == 0 ? 0xE9 : 'a' + i % 26);
    std::vector<std::pair<std::string, bool>> texts = {{plain, true}};
    for (std::size_t at = 0; at < count; ++at) {
      for (const char control : {'\0', '\x1F', '\t'}) {
        std::string text = plain;
        text[at] = control;
        texts.emplace_back(text, false);
      }
    }
    for (const auto& [text, isPlain] : texts) {
      std::string copied(count + 8, '#');
      EXPECT_EQ(CopyPlain(copied.data(), text.data(), count), isPlain) << count << " bytes";
      EXPECT_EQ(copied.substr(0, count), text) << count << " bytes";
      EXPECT_EQ(copied.substr(count), std::string(8, '#')) << "nothing written past the end";
      EXPECT_EQ(PlainRun(text, 0) == count, isPlain) << count << " bytes";
      if (count >= 8) {
        std::string inWords(count + 8, '#');
        EXPECT_EQ(CopyPlainInWords(inWords.data(), text.data(), count), isPlain) << count << " bytes in words";
        EXPECT_EQ(inWords, copied) << count << " bytes in words";
      }
    }
  }
}

}  // namespace
}  // namespace bw
