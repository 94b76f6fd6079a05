#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "output/byte_sink.h"

namespace bw::platform {

/// A byte sink through a buffer of `capacity` bytes. The buffer goes out in
/// one host write when the next bytes would not fit, on Flush and when the
/// sink goes; bytes that would not fit even in an empty buffer go out in a
/// host write of their own, straight after the buffer. Nothing is written
/// while nothing is buffered.
class BufferedSink final : public ByteSink {
 public:
  /// The host's write of all `count` bytes; a failure goes unnoticed.
  using HostWrite = std::function<void(const char* bytes, std::size_t count)>;
  /// What WhyLost answers: the host's note of the writes it lost.
  using HostLoss = std::function<std::string()>;

  static constexpr std::size_t kDefaultCapacity = 64 * 1024;

  /// `regularFile`: the identity of the regular file the host writes into,
  /// when it does.
  explicit BufferedSink(HostWrite write, std::size_t capacity = kDefaultCapacity, HostLoss loss = {},
                        std::optional<FileIdentity> regularFile = std::nullopt);
  /// Sends what is still buffered.
  ~BufferedSink() override;
  BufferedSink(const BufferedSink&) = delete;
  BufferedSink& operator=(const BufferedSink&) = delete;

  void Write(const char* bytes, std::size_t count) override;
  void Flush() override;
  std::string WhyLost() const override { return loss_ ? loss_() : std::string(); }
  std::optional<FileIdentity> RegularFile() const override { return regularFile_; }
  void AskBeforeFirstSend(std::function<bool()> mayWrite) override;

 private:
  /// The host's write, or the answer of the question asked before it.
  void Send(const char* bytes, std::size_t count);

  HostWrite write_;
  HostLoss loss_;
  std::optional<FileIdentity> regularFile_;
  FirstSendQuestion question_;
  std::size_t capacity_;
  /// The buffered bytes run from here to next_; next_ to end_ is free.
  std::unique_ptr<char[]> buffer_;
};

}  // namespace bw::platform
