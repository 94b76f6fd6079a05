#include "core/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

// The byte-by-byte forms the helpers stand for.
std::size_t ReferencePlainRun(const std::string& text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20) ++end;
  return end - from;
}

std::size_t ReferenceLineStop(const std::string& text, std::size_t from, std::size_t stop) {
  for (std::size_t at = from; at < stop; ++at) {
    if (text[at] == '\r' || text[at] == '\n' || text[at] == '\0' || text[at] == '\x1A') return at;
  }
  return stop;
}

// Every helper against its reference, on one table of texts: every length
// around the steps of 8 and 16 and past the six fixed steps, each with no
// control byte or one at every place (the lowest and the highest below 0x20,
// a tab, which stops no line, and each byte that stops one), bytes with the
// top bit set (which an unsigned compare must not take for control bytes),
// and for the line-stop search every start and stop, with bytes to read
// beyond the stop that must never count.
TEST(Bytes, EachHelperEqualsItsByteByByteForm) {
  for (std::size_t count = 0; count <= 130; ++count) {
    std::string plain;
    for (std::size_t i = 0; i < count; ++i) plain += static_cast<char>(i % 3 == 0 ? 0xE9 : 'a' + i % 26);
    std::vector<std::string> texts = {plain};
    for (std::size_t at = 0; at < count; ++at) {
      for (const char control : {'\0', '\x1F', '\t', '\r', '\n', '\x1A'}) {
        std::string text = plain;
        text[at] = control;
        texts.push_back(text);
      }
    }
    for (const std::string& text : texts) {
      const bool isPlain = ReferencePlainRun(text, 0) == count;
      std::string copied(count + 8, '#');
      EXPECT_EQ(CopyPlain(copied.data(), text.data(), count), isPlain) << count << " bytes";
      EXPECT_EQ(copied.substr(0, count), text) << count << " bytes";
      EXPECT_EQ(copied.substr(count), std::string(8, '#')) << "nothing written past the end";
      if (count >= 8) {
        std::string inWords(count + 8, '#');
        EXPECT_EQ(CopyPlainInWords(inWords.data(), text.data(), count), isPlain) << count << " bytes in words";
        EXPECT_EQ(inWords, copied) << count << " bytes in words";
      }
      // Starts and stops around the steps and the ends of the text.
      for (const std::size_t from :
           {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{16}, std::size_t{17}}) {
        if (from > count) continue;
        EXPECT_EQ(PlainRun(text, from), ReferencePlainRun(text, from)) << count << " bytes from " << from;
        // The search may read up to the end of its buffer: here 16 bytes
        // more than the text, holding line stops that must not count.
        const std::string buffer = text + std::string(16, '\r');
        for (const std::size_t stop : {from, from + 1, from + 16, from + 17, count - count / 3, count}) {
          if (stop < from || stop > count) continue;
          const char* found = FindLineStop(buffer.data() + from, buffer.data() + stop, buffer.data() + buffer.size());
          EXPECT_EQ(static_cast<std::size_t>(found - buffer.data()), ReferenceLineStop(text, from, stop))
              << count << " bytes, from " << from << " to " << stop;
        }
      }
    }
  }
}

TEST(Bytes, ABlockOfFixedSizeIsCopiedWhole) {
  std::string source;
  for (std::size_t i = 0; i < 96; ++i) source += static_cast<char>(i * 7 + 1);
  std::string copied(100, '#');
  CopyBlock<96>(copied.data() + 2, source.data());
  EXPECT_EQ(copied.substr(0, 2), "##");
  EXPECT_EQ(copied.substr(2, 96), source);
  EXPECT_EQ(copied.substr(98), "##");
}

}  // namespace
}  // namespace bw
