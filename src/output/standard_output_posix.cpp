#include "output/standard_output_posix.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/stop_wait.h"
#include "output/buffered_sink.h"
#include "output/standard_output.h"

namespace bw::platform {

namespace {
// A pipe that shows room takes this much without blocking, so a write of it
// never waits where a request to terminate cannot end the wait.
constexpr std::size_t kWriteSlice = PIPE_BUF;
}  // namespace

void WriteAllIgnoringFailure(int descriptor, const char* bytes, std::size_t count) {
  const int savedErrno = errno;
  while (count > 0) {
    // A reader that stalls (a terminal that is not read, a pipe into a program
    // that stopped) keeps the write waiting; a request to terminate ends that
    // wait and the rest is dropped. A reader that takes the bytes gets them
    // all, also after a request, so a frame is not cut inside an escape
    // sequence before the terminal is put back.
    if (!bw::WaitUnlessStopped(descriptor, bw::ReadyFor::kWriting)) break;
    const ssize_t written = ::write(descriptor, bytes, std::min(count, kWriteSlice));
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Another program may have left the terminal non-blocking; wait (at the
      // top) until it takes more rather than drop part of a frame.
      continue;
    } else {
      break;
    }
  }
  errno = savedErrno;
}

std::unique_ptr<ByteSink> MakeStandardOutputSink() {
  return std::make_unique<BufferedSink>(
      [](const char* bytes, std::size_t count) { WriteAllIgnoringFailure(STDOUT_FILENO, bytes, count); });
}

std::unique_ptr<ByteSink> MakeStandardErrorSink() {
  return std::make_unique<BufferedSink>(
      [](const char* bytes, std::size_t count) { WriteAllIgnoringFailure(STDERR_FILENO, bytes, count); });
}

}  // namespace bw::platform
