#include "output/buffered_sink.h"

#include <utility>

namespace bw::platform {

BufferedSink::BufferedSink(HostWrite write, std::size_t capacity)
    : write_(std::move(write)), capacity_(capacity == 0 ? 1 : capacity) {
  buffer_.reserve(capacity_);
}

BufferedSink::~BufferedSink() { Flush(); }

void BufferedSink::Write(const char* bytes, std::size_t count) {
  if (buffer_.size() + count > capacity_) {
    Flush();
    if (count >= capacity_) {
      write_(bytes, count);
      return;
    }
  }
  buffer_.append(bytes, count);
}

void BufferedSink::Flush() {
  if (buffer_.empty()) return;
  write_(buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace bw::platform
