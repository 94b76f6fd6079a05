/*
 * Gathers bytes up to next_, which the base class's Room and Commit also move, and passes them to
 * the host write in order.
 */
#include "output/buffered_sink.h"

#include <cstring>
#include <utility>

namespace bw::platform {

BufferedSink::BufferedSink(HostWrite write, std::size_t capacity, HostLoss loss)
    : write_(std::move(write)),
      loss_(std::move(loss)),
      capacity_(capacity == 0 ? 1 : capacity),
      buffer_(new char[capacity_]) {
  next_ = buffer_.get();
  end_ = next_ + capacity_;
}

BufferedSink::~BufferedSink() { Flush(); }

void BufferedSink::Write(const char* bytes, std::size_t count) {
  if (count > static_cast<std::size_t>(end_ - next_)) {
    Flush();
    // The buffer is empty by now, so order holds: with capacity 8 and 3 buffered, 6 new bytes are
    // copied, 8 go straight out.
    if (count >= capacity_) {
      write_(bytes, count);
      return;
    }
  }
  if (count == 0) return;
  std::memcpy(next_, bytes, count);
  next_ += count;
}

void BufferedSink::Flush() {
  char* const start = buffer_.get();
  if (next_ == start) return;
  const auto count = static_cast<std::size_t>(next_ - start);
  write_(start, count);
  next_ = start;
}

}  // namespace bw::platform
