#pragma once

#include <cstddef>

namespace bw::platform {

/// Where the redirected route's printed bytes go: standard output, buffered.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Appends bytes; a failed write goes unnoticed.
  virtual void Write(const char* bytes, std::size_t count) = 0;
  /// Sends what is buffered.
  virtual void Flush() = 0;
};

}  // namespace bw::platform
