#include "output/standard_output_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "output/buffered_sink.h"
#include "output/standard_output.h"

namespace bw::platform {

void WriteAllIgnoringFailure(int descriptor, const char* bytes, std::size_t count) {
  const int savedErrno = errno;
  while (count > 0) {
    const ssize_t written = ::write(descriptor, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Another program may have left the terminal non-blocking; wait until
      // it takes more rather than drop part of a frame.
      pollfd ready{descriptor, POLLOUT, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) break;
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
