#include "output/buffered_sink.h"

#include <gtest/gtest.h>

#include <functional>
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

// Put and Room are Write done in place: for any sizes, in any mix, the host
// sees the same writes, because Room lends only what Write would have kept.
TEST_F(BufferedSinkTest, PutAndRoomGiveTheWritesOfWrite) {
  const std::vector<std::vector<std::size_t>> sequences = {
      {1, 2, 3, 4, 5, 6, 7, 8}, {16, 1, 15, 16, 17}, {10, 6, 10, 7}, {40, 3, 16, 0, 2}, {5, 5, 5, 5, 5, 5, 5}};
  for (const auto& sizes : sequences) {
    std::vector<std::string> written;
    std::vector<std::string> put;
    {
      BufferedSink byWrite([&](const char* b, std::size_t n) { written.emplace_back(b, n); }, 16);
      BufferedSink byPut([&](const char* b, std::size_t n) { put.emplace_back(b, n); }, 16);
      char fill = 'a';
      bool useRoom = false;
      for (const std::size_t size : sizes) {
        const std::string bytes(size, fill++);
        byWrite.Write(bytes.data(), bytes.size());
        if (size == 0) continue;
        // Every other piece goes through Room and Commit, the rest through Put.
        useRoom = !useRoom;
        char* at = useRoom ? byPut.Room(size) : nullptr;
        if (at != nullptr) {
          bytes.copy(at, size);
          byPut.Commit(at + size);
        } else {
          byPut.Put(bytes.data(), bytes.size());
        }
      }
    }
    EXPECT_EQ(put, written);
  }
}

TEST_F(BufferedSinkTest, RoomLendsOnlyWhatFitsWithoutSending) {
  BufferedSink sink(Recorder(), 8);
  EXPECT_NE(sink.Room(8), nullptr);
  EXPECT_EQ(sink.Room(9), nullptr);
  sink.Write("abcde", 5);
  EXPECT_NE(sink.Room(3), nullptr);
  EXPECT_EQ(sink.Room(4), nullptr);
  EXPECT_TRUE(writes_.empty()) << "asking for room sends nothing";
}

// The question put to a sink stands between its buffer and the host: it is
// asked at the moment the first byte would go, not before (the run's files
// are compared then), and a "no" keeps every byte from the host, however
// often the buffer fills, while the buffer goes on taking them.
TEST_F(BufferedSinkTest, AQuestionBeforeTheFirstSendHoldsOrDropsEveryByte) {
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "answered yes" : "answered no");
    writes_.clear();
    std::vector<std::size_t> askedWithWrites;
    {
      BufferedSink sink(Recorder(), 16);
      sink.AskBeforeFirstSend([&] {
        askedWithWrites.push_back(writes_.size());
        return answer;
      });
      sink.Write("0123456789", 10);
      sink.Put("abcde", 5);
      sink.Flush();
      EXPECT_EQ(askedWithWrites, std::vector<std::size_t>{0}) << "asked at the first send, before it";
      for (int i = 0; i < 10; ++i) sink.Write("fghijklmnopq", 12);
      const std::string large(40, 'L');
      sink.Write(large.data(), large.size());
      sink.Flush();
      EXPECT_NE(sink.Room(16), nullptr) << "the whole buffer is free again";
      sink.AskBeforeFirstSend([&] {
        askedWithWrites.push_back(99);
        return !answer;
      });
      sink.Write("z", 1);
    }
    EXPECT_EQ(askedWithWrites, std::vector<std::size_t>{0}) << "asked once, and never again";
    if (answer) {
      ASSERT_FALSE(writes_.empty());
      EXPECT_EQ(writes_.front(), "0123456789abcde") << "what was held goes first, whole";
      EXPECT_EQ(writes_.back(), "z");
    } else {
      EXPECT_TRUE(writes_.empty()) << "no byte reached the host";
    }
  }
  // Nothing to send, nothing to ask: an empty Flush and the end of an empty sink.
  bool asked = false;
  {
    BufferedSink sink(Recorder(), 16);
    sink.AskBeforeFirstSend([&] { return asked = true; });
    sink.Flush();
  }
  EXPECT_FALSE(asked);
}

// A sink without a buffer of its own lends nothing: every byte goes to Write.
class PlainSink final : public ByteSink {
 public:
  void Write(const char* bytes, std::size_t count) override { writes.emplace_back(bytes, count); }
  void Flush() override {}
  void AskBeforeFirstSend(std::function<bool()>) override {}
  std::vector<std::string> writes;
};

TEST(ByteSinkTest, ASinkWithoutABufferTakesEveryPutThroughWrite) {
  PlainSink sink;
  EXPECT_EQ(sink.Room(1), nullptr);
  sink.Put("ab", 2);
  sink.Put("c", 1);
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"ab", "c"}));
}

}  // namespace
}  // namespace bw::platform
