#include "output/standard_output_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "output/buffered_sink.h"
#include "output/standard_output.h"

namespace bw::platform {
namespace {

// A pipe whose read end the test drains; both ends closed at the end.
class PipeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(ends_), 0); }
  void TearDown() override {
    if (ends_[0] >= 0) ::close(ends_[0]);
    ::close(ends_[1]);
  }
  int ReadEnd() const { return ends_[0]; }
  int WriteEnd() const { return ends_[1]; }

  // What the pipe holds now, without waiting.
  std::string Available() {
    std::string got;
    pollfd ready{ReadEnd(), POLLIN, 0};
    while (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
      char chunk[4096];
      const ssize_t size = ::read(ReadEnd(), chunk, sizeof chunk);
      if (size <= 0) break;
      got.append(chunk, static_cast<std::size_t>(size));
    }
    return got;
  }

  int ends_[2] = {-1, -1};
};

TEST_F(PipeTest, AllBytesArriveThroughANonBlockingDescriptor) {
  ASSERT_EQ(::fcntl(WriteEnd(), F_SETFL, ::fcntl(WriteEnd(), F_GETFL) | O_NONBLOCK), 0);
  std::string sent;
  for (int i = 0; sent.size() < 1'000'000; ++i) sent += std::to_string(i) + ',';
  std::string received;
  std::thread reader([&] {
    char chunk[1000];
    ssize_t size;
    while ((size = ::read(ReadEnd(), chunk, sizeof chunk)) > 0) received.append(chunk, static_cast<std::size_t>(size));
  });
  WriteAllIgnoringFailure(WriteEnd(), sent.data(), sent.size());
  ::close(WriteEnd());
  ends_[1] = ::open("/dev/null", O_WRONLY);
  reader.join();
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent) << "the bytes arrive whole and in order";
}

TEST_F(PipeTest, AFailedWriteGoesUnnoticedAndKeepsErrno) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  ::close(ends_[0]);
  ends_[0] = -1;
  errno = ENOENT;
  WriteAllIgnoringFailure(WriteEnd(), "lost", 4);
  EXPECT_EQ(errno, ENOENT);
  {
    BufferedSink sink(
        [this](const char* bytes, std::size_t count) { WriteAllIgnoringFailure(WriteEnd(), bytes, count); });
    sink.Write("lost too", 8);
    sink.Flush();
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
}

// A line meant for people must not land among the bytes a script reads.
TEST_F(PipeTest, StandardErrorSinkWritesToDescriptorTwo) {
  const int savedError = ::dup(STDERR_FILENO);
  ASSERT_GE(savedError, 0);
  ASSERT_EQ(::dup2(WriteEnd(), STDERR_FILENO), STDERR_FILENO);
  {
    const auto sink = MakeStandardErrorSink();
    sink->Write("line\n", 5);
    sink->Flush();
  }
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  EXPECT_EQ(Available(), "line\n");
}

}  // namespace
}  // namespace bw::platform
