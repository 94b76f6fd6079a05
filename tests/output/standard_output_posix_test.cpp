#include "output/standard_output_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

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

// Another program may leave a shared pipe or terminal non-blocking. A write
// that finds it full goes on once the reader takes more, and loses nothing:
// after a look for room when the write may wait, and straight away again when
// it is written as to a file.
TEST(NonBlockingPipe, AFullPipeDrainedLaterGetsEveryByte) {
  std::string sent;
  for (int i = 0; sent.size() < 1'000'000; ++i) sent += std::to_string(i) + ',';
  for (const bool mayWait : {true, false}) {
    SCOPED_TRACE(mayWait ? "a look for room before each write" : "written as to a file");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    // Full to the brim before the write starts: its first try meets EAGAIN.
    std::string filled;
    const std::string chunk(4096, '#');
    for (;;) {
      const ssize_t size = ::write(ends[1], chunk.data(), chunk.size());
      if (size < 0) break;
      filled.append(chunk, 0, static_cast<std::size_t>(size));
    }
    ASSERT_EQ(errno, EAGAIN);
    std::string received;
    std::thread reader([&] {
      char bytes[1000];
      ssize_t size;
      while ((size = ::read(ends[0], bytes, sizeof bytes)) > 0) received.append(bytes, static_cast<std::size_t>(size));
    });
    WriteAllIgnoringFailure(ends[1], sent.data(), sent.size(), mayWait);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received.size(), filled.size() + sent.size());
    EXPECT_TRUE(received == filled + sent) << "the bytes arrive whole and in order";
  }
}

// A write that may wait reaches the host in slices that a pipe takes at once,
// each after a look for room, so that a request to terminate can end the wait
// between two of them while the reader is slow; a write that never waits goes
// whole. A packet socket shows the host's writes as they were made, one
// message each.
TEST(WriteSlices, AWriteThatMayWaitGoesInSlicesAndOneThatCannotGoesWhole) {
  std::string sent;
  for (int i = 0; sent.size() < 60'000; ++i) sent += std::to_string(i) + ';';
  sent.resize(60'000);
  std::vector<std::size_t> slices(sent.size() / PIPE_BUF, PIPE_BUF);
  slices.push_back(sent.size() % PIPE_BUF);
  const struct {
    bool mayWait;
    std::vector<std::size_t> writes;
  } cases[] = {{true, slices}, {false, {sent.size()}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mayWait ? "may wait" : "never waits");
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    // A socket is neither a regular file nor /dev/null: the sink writes it as one that may wait.
    EXPECT_TRUE(WriteMayWait(ends[1]));
    std::vector<std::size_t> writes;
    std::string received;
    std::thread reader([&] {
      std::vector<char> message(sent.size() + 1);
      ssize_t size;
      while ((size = ::recv(ends[0], message.data(), message.size(), 0)) > 0) {
        writes.push_back(static_cast<std::size_t>(size));
        received.append(message.data(), static_cast<std::size_t>(size));
      }
    });
    WriteAllIgnoringFailure(ends[1], sent.data(), sent.size(), c.mayWait);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(writes, c.writes);
    EXPECT_TRUE(received == sent) << received.size() << " bytes of " << sent.size();
  }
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

// Only what never waits for a reader is written without the slices that let
// a request to terminate end a wait: a pipe, a terminal or any other device
// keeps them.
TEST_F(PipeTest, OnlyARegularFileOrTheNullDeviceIsWrittenWithoutWaiting) {
  char name[] = "/tmp/brindlewheat-output-XXXXXX";
  const int file = ::mkstemp(name);
  ASSERT_GE(file, 0);
  ::unlink(name);
  const int null = ::open("/dev/null", O_WRONLY);
  const int zero = ::open("/dev/zero", O_WRONLY);
  ASSERT_GE(null, 0);
  ASSERT_GE(zero, 0);
  const int closed = ::dup(file);
  ::close(closed);
  const struct {
    const char* what;
    int descriptor;
    bool mayWait;
  } cases[] = {
      {"a regular file", file, false},       {"/dev/null", null, false},
      {"a pipe", WriteEnd(), true},          {"/dev/zero", zero, true},
      {"a closed descriptor", closed, true},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteMayWait(c.descriptor), c.mayWait) << c.what;

  // Written at once, every byte reaches the file, in order.
  std::string sent;
  for (int i = 0; sent.size() < 1'000'000; ++i) sent += std::to_string(i) + ',';
  WriteAllIgnoringFailure(file, sent.data(), sent.size(), false);
  std::string received(sent.size() + 1, '\0');
  const ssize_t size = ::pread(file, received.data(), received.size(), 0);
  ASSERT_GE(size, 0);
  received.resize(static_cast<std::size_t>(size));
  EXPECT_TRUE(received == sent) << received.size() << " bytes of " << sent.size();
  ::close(file);
  ::close(null);
  ::close(zero);
}

// What the sinks of standard output and standard error say they lost: a full
// disk and a descriptor that refuses writes are named with their errno; a
// reader that went away (a closed pipe, `| head -1`) is its own choice and is
// not; what reached its place lost nothing.
TEST_F(PipeTest, TheSinksNameWhatTheHostRefusedButAClosedPipe) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  char name[] = "/tmp/brindlewheat-output-XXXXXX";
  const int file = ::mkstemp(name);
  ASSERT_GE(file, 0);
  ::unlink(name);
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const int readOnly = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(readOnly, 0);
  ::close(ends_[0]);
  ends_[0] = -1;
  const struct {
    const char* what;
    int descriptor;
    std::string lost;
  } cases[] = {
      {"a regular file", file, ""},
      {"/dev/full", full, "(errno " + std::to_string(ENOSPC) + ")"},
      {"a descriptor open only for reading", readOnly, "(errno " + std::to_string(EBADF) + ")"},
      {"a pipe without its reader", WriteEnd(), ""},
  };
  const std::string screen(200'000, 's');
  for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (stream == STDOUT_FILENO ? ", standard output" : ", standard error"));
      const int saved = ::dup(stream);
      ASSERT_GE(saved, 0);
      ASSERT_EQ(::dup2(c.descriptor, stream), stream);
      // Nothing is checked while the stream is elsewhere: a failing check
      // would write its message there.
      std::string lostBefore;
      std::string lost;
      {
        const auto sink = stream == STDOUT_FILENO ? MakeStandardOutputSink() : MakeStandardErrorSink();
        lostBefore = sink->WhyLost();
        sink->Write(screen.data(), screen.size());
        sink->Flush();
        lost = sink->WhyLost();
      }
      ::dup2(saved, stream);
      ::close(saved);
      EXPECT_EQ(lostBefore, "") << "nothing sent yet";
      if (c.lost.empty()) {
        EXPECT_EQ(lost, "");
      } else {
        EXPECT_TRUE(lost.ends_with(c.lost)) << lost;
      }
    }
  }
  ::close(file);
  ::close(full);
  ::close(readOnly);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace bw::platform
