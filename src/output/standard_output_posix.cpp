#include "output/standard_output_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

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

DescriptorSink::DescriptorSink(int descriptor, std::size_t capacity)
    : descriptor_(descriptor), capacity_(capacity == 0 ? 1 : capacity) {
  buffer_.reserve(capacity_);
}

DescriptorSink::~DescriptorSink() { Flush(); }

void DescriptorSink::Write(const char* bytes, std::size_t count) {
  if (buffer_.size() + count > capacity_) {
    Flush();
    if (count >= capacity_) {
      WriteAllIgnoringFailure(descriptor_, bytes, count);
      return;
    }
  }
  buffer_.append(bytes, count);
}

void DescriptorSink::Flush() {
  if (buffer_.empty()) return;
  WriteAllIgnoringFailure(descriptor_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

std::unique_ptr<ByteSink> MakeStandardOutputSink() { return std::make_unique<DescriptorSink>(STDOUT_FILENO); }

}  // namespace bw::platform
