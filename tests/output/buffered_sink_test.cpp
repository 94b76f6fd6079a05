#include "output/buffered_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::platform {
namespace {

// Each host write the sink makes, in order: the write sizes are what a pipe or
// a file on the other side sees, and they must not change.
class BufferedSinkTest : public ::testing::Test {
 protected:
  BufferedSink::HostWrite Recorder() {
    return [this](const char* bytes, std::size_t count) { writes_.emplace_back(bytes, count); };
  }

  std::vector<std::string> writes_;
};

TEST_F(BufferedSinkTest, HoldsBytesUntilFullOrFlushed) {
  {
    BufferedSink sink(Recorder(), 16);
    sink.Write("0123456789", 10);
    EXPECT_TRUE(writes_.empty()) << "held in the buffer";
    sink.Write("abcdefghij", 10);
    EXPECT_EQ(writes_, std::vector<std::string>{"0123456789"}) << "what no longer fits sends the buffer first";
    const std::string large(40, 'L');
    sink.Write(large.data(), large.size());
    EXPECT_EQ(writes_, (std::vector<std::string>{"0123456789", "abcdefghij", large}))
        << "a write larger than the buffer goes straight on, in a write of its own";
    sink.Write("xy", 2);
    sink.Flush();
    sink.Flush();
    EXPECT_EQ(writes_.back(), "xy");
    EXPECT_EQ(writes_.size(), 4u) << "a Flush with nothing buffered writes nothing";
    sink.Write("z", 1);
  }
  EXPECT_EQ(writes_.back(), "z") << "sent when the sink goes";
  EXPECT_EQ(writes_.size(), 5u);
}

TEST_F(BufferedSinkTest, AWriteThatFillsTheBufferExactlyWaitsInIt) {
  BufferedSink sink(Recorder(), 4);
  sink.Write("abcd", 4);
  EXPECT_TRUE(writes_.empty()) << "four bytes fit a buffer of four";
  sink.Write("", 0);
  EXPECT_TRUE(writes_.empty()) << "no bytes, no write";
  sink.Write("efgh", 4);
  EXPECT_EQ(writes_, (std::vector<std::string>{"abcd", "efgh"})) << "a full buffer, then a write of a buffer's size";
  sink.Write("ij", 2);
  sink.Write("kl", 2);
  sink.Write("m", 1);
  EXPECT_EQ(writes_.back(), "ijkl");
  sink.Flush();
  EXPECT_EQ(writes_, (std::vector<std::string>{"abcd", "efgh", "ijkl", "m"}));
}

}  // namespace
}  // namespace bw::platform
