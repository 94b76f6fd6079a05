#include "output/buffered_sink.h"

#include <cstring>
#include <utility>

namespace bw::platform {

BufferedSink::BufferedSink(HostWrite write, std::size_t capacity, HostLoss loss,
                           std::optional<FileIdentity> regularFile)
    : write_(std::move(write)),
      loss_(std::move(loss)),
      regularFile_(regularFile),
      capacity_(capacity == 0 ? 1 : capacity),
      buffer_(new char[capacity_]) {
  next_ = buffer_.get();
  end_ = next_ + capacity_;
}

BufferedSink::~BufferedSink() { Flush(); }

void BufferedSink::Write(const char* bytes, std::size_t count) {
  if (count > static_cast<std::size_t>(end_ - next_)) {
    Flush();
    if (count >= capacity_) {
      Send(bytes, count);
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
  Send(start, count);
  next_ = start;
}

void BufferedSink::AskBeforeFirstSend(std::function<bool()> mayWrite) { question_.Put(std::move(mayWrite)); }

// Every host write goes through here, so no byte can go before the question
// is answered; the buffer then holds what came before it.
void BufferedSink::Send(const char* bytes, std::size_t count) {
  if (question_.MaySend()) write_(bytes, count);
}

}  // namespace bw::platform
