#include "core/byte_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

// Both copies against the bytes they were given: every length around the
// steps of sixteen, past the six fixed steps of a line's copy and into the
// loop beyond, from a place that is not aligned, and nothing written behind
// the last byte.
TEST(ByteCopy, CopiesEveryByteAndNothingMore) {
  std::string source;
  for (std::size_t i = 0; i < 200; ++i) source += static_cast<char>(i * 7 + 1);
  for (std::size_t count = 0; count <= 130; ++count) {
    for (const auto& [name, copy] : {std::pair{"CopyBytes", &CopyBytes}, std::pair{"CopyLineBytes", &CopyLineBytes}}) {
      std::string copied(count + 20, '#');
      copy(copied.data() + 3, source.data() + 5, count);
      EXPECT_EQ(copied.substr(0, 3), "###") << name << ", " << count << " bytes: nothing before";
      EXPECT_EQ(copied.substr(3, count), source.substr(5, count)) << name << ", " << count << " bytes";
      EXPECT_EQ(copied.substr(3 + count), std::string(17, '#')) << name << ", " << count << " bytes: nothing after";
    }
  }
}

}  // namespace
}  // namespace bw
