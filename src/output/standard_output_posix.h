#pragma once

#include <cstddef>
#include <string>

#include "output/byte_sink.h"

namespace bw::platform {

/// Writes all `count` bytes to the descriptor `descriptor`, over partial
/// writes, interruptions and a descriptor left non-blocking. A failure (the
/// terminal gone, a closed pipe, a full disk) ends the write unnoticed, and
/// errno is left as it was (DIR.SAV's writes, whose failures end the run, go
/// through WriteAllReportingFailure).
void WriteAllIgnoringFailure(int descriptor, const char* bytes, std::size_t count);

/// A byte sink on a descriptor, through a buffer of `capacity` bytes sent
/// when full, on Flush and when the sink goes.
class DescriptorSink final : public ByteSink {
 public:
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;

  explicit DescriptorSink(int descriptor, std::size_t capacity = kDefaultCapacity);
  ~DescriptorSink() override;
  DescriptorSink(const DescriptorSink&) = delete;
  DescriptorSink& operator=(const DescriptorSink&) = delete;

  void Write(const char* bytes, std::size_t count) override;
  void Flush() override;

 private:
  int descriptor_;
  std::size_t capacity_;
  std::string buffer_;
};

}  // namespace bw::platform
