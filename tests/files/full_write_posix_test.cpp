/*
 * Runs WriteAllReportingFailure against a scripted write instead of a real file, so that
 * interruptions, short writes and refusals come in a fixed order. The lambda gives out one answer
 * per call, and the test then compares the reported count and failure with the bytes taken and the
 * calls made. Those two tallies start afresh for each case.
 */
#include "files/full_write_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace bw::platform {
namespace {

// One answer of the scripted write: how many bytes it takes (-1 for a refusal
// with `error`).
struct Answer {
  ssize_t count;
  // Goes into errno only when count is negative.
  int error = 0;
};

struct Case {
  const char* what;
  std::vector<Answer> answers;
  // Bytes taken before a failure still count: 300 and then ENOSPC gives 300 together with
  // kNoSpace.
  std::size_t written;
  FileFailure failure;
  std::size_t calls;
};

TEST(FullWriteTest, InterruptedAndShortWritesAreContinued) {
  const std::string data(512, 'd');
  const Case cases[] = {
      {"all at once", {{512}}, 512, FileFailure::kNone, 1},
      {"cut short twice without an error", {{100}, {12}, {400}}, 512, FileFailure::kNone, 3},
      {"interrupted before anything moved", {{-1, EINTR}, {-1, EINTR}, {512}}, 512, FileFailure::kNone, 3},
      {"interrupted after a short write", {{200}, {-1, EINTR}, {312}}, 512, FileFailure::kNone, 3},
      {"a full disk after part of the block", {{300}, {-1, ENOSPC}}, 300, FileFailure::kNoSpace, 2},
      {"a device that refuses at once", {{-1, ENOSPC}}, 0, FileFailure::kNoSpace, 1},
      {"nothing taken and no reason", {{100}, {0}}, 100, FileFailure::kNoSpace, 2},
      {"a failure of the device", {{-1, EIO}}, 0, FileFailure::kDeviceError, 1},
      {"a lock after an interruption", {{-1, EINTR}, {-1, EAGAIN}}, 0, FileFailure::kLocked, 2},
  };
  for (const Case& c : cases) {
    std::size_t calls = 0;
    std::string received;
    const TransferResult result = WriteAllReportingFailure(
        [&](const char* bytes, std::size_t count) -> ssize_t {
          // Ends a surplus call with an error other than EINTR, since indexing past the last
          // answer would be undefined.
          if (calls == c.answers.size()) {
            ADD_FAILURE() << c.what << ": asked again after the script ended";
            errno = EBADF;
            return -1;
          }
          // The step forward comes before the refusal check, so refused calls count too: EINTR,
          // EINTR, 512 makes three.
          const Answer answer = c.answers[calls++];
          if (answer.count < 0) {
            errno = answer.error;
            return -1;
          }
          // Each call is handed exactly what is still to go.
          EXPECT_EQ(count, data.size() - received.size()) << c.what;
          received.append(bytes, static_cast<std::size_t>(answer.count));
          return answer.count;
        },
        data.data(), data.size());
    EXPECT_EQ(result.count, c.written) << c.what;
    EXPECT_EQ(result.failure, c.failure) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(received, data.substr(0, c.written)) << c.what;
  }
}

}  // namespace
}  // namespace bw::platform
