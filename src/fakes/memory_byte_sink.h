#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/file_identity.h"
#include "output/byte_sink.h"

namespace bw::platform {

/// Standard output held in memory, for tests.
/// It keeps no buffer: each Write is a send, and a question put by
/// AskBeforeFirstSend is asked at the first Write after it.
class MemoryByteSink final : public ByteSink {
 public:
  void Write(const char* bytes, std::size_t count) override {
    if (question_.MaySend()) bytes_.append(bytes, count);
  }
  void Flush() override { ++flushes_; }
  std::optional<FileIdentity> RegularFile() const override { return regularFile; }
  void AskBeforeFirstSend(std::function<bool()> mayWrite) override { question_.Put(std::move(mayWrite)); }

  /// The regular file the sink stands for, as the test sets it.
  std::optional<FileIdentity> regularFile;

  /// Every byte written, in order.
  const std::string& Bytes() const { return bytes_; }
  int Flushes() const { return flushes_; }

 private:
  std::string bytes_;
  int flushes_ = 0;
  FirstSendQuestion question_;
};

}  // namespace bw::platform
