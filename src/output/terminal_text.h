#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "output/byte_sink.h"

namespace bw::platform {

/// What a terminal takes as a control beyond the C0 bytes and DEL: in an
/// 8-bit character set the bytes 0x80 to 0x9F themselves, in UTF-8 their
/// two-byte forms C2 80 to C2 9F.
enum class TerminalCharset { kEightBit, kUtf8 };

/// The character set of a locale whose codeset (nl_langinfo(CODESET)) is
/// `codeset`: UTF-8 for "UTF-8" or "UTF8" in any case, 8-bit for any other.
TerminalCharset CharsetOfCodeset(std::string_view codeset);

/// Copies `count` bytes from `from` to `to` (which may be `from` itself),
/// each byte that a terminal would act on as '?': the C0 bytes but 0x07 and
/// 0x09 to 0x0D, DEL, and the C1 controls of `charset` (a UTF-8 pair becomes
/// "??"). Every other byte, and the number of bytes, stay. `afterC2`: a C2
/// went out just before these bytes, so that a first byte from 0x80 to 0x9F
/// would end a control.
void CopyReplacingTerminalControls(char* to, const char* from, std::size_t count, TerminalCharset charset,
                                   bool afterC2);

/// The stream of text on its way to a terminal: a sink with a buffer of its
/// own, whose bytes go on to `terminal` through CopyReplacingTerminalControls
/// (into the room `terminal` lends, where it lends any), as if the whole
/// stream were replaced at once. A C2 that ends a full buffer waits there for
/// the byte after it; Flush sends it, and a byte from 0x80 to 0x9F right after
/// that is replaced alone.
class TerminalTextSink final : public ByteSink {
 public:
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;

  TerminalTextSink(std::unique_ptr<ByteSink> terminal, TerminalCharset charset,
                   std::size_t capacity = kDefaultCapacity);
  /// Sends what is still buffered; the terminal's sink then goes too.
  ~TerminalTextSink() override;
  TerminalTextSink(const TerminalTextSink&) = delete;
  TerminalTextSink& operator=(const TerminalTextSink&) = delete;

  void Write(const char* bytes, std::size_t count) override;
  /// Sends every buffered byte and flushes the terminal's sink.
  void Flush() override;
  std::string WhyLost() const override { return terminal_->WhyLost(); }
  /// A terminal is no regular file; the question goes to the terminal's sink,
  /// which every byte reaches the host through.
  std::optional<FileIdentity> RegularFile() const override { return terminal_->RegularFile(); }
  void AskBeforeFirstSend(std::function<bool()> mayWrite) override {
    terminal_->AskBeforeFirstSend(std::move(mayWrite));
  }

 private:
  void Send(bool all);

  std::unique_ptr<ByteSink> terminal_;
  TerminalCharset charset_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  bool afterC2_ = false;
};

}  // namespace bw::platform
