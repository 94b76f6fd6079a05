#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/file_identity.h"

namespace bw::platform {

/// The question a sink puts before its first byte goes to the host (see
/// ByteSink::AskBeforeFirstSend): asked once, at the first send after it was
/// put, and never after a send; a no keeps every later byte from the host.
class FirstSendQuestion {
 public:
  /// Puts `mayWrite`, unless a byte has gone already or the answer was no.
  void Put(std::function<bool()> mayWrite) {
    if (!sent_ && !dropping_) mayWrite_ = std::move(mayWrite);
  }
  /// Whether the bytes of a send may go to the host now; asks the question
  /// that waits, if one does.
  bool MaySend() {
    if (mayWrite_) {
      const std::function<bool()> ask = std::move(mayWrite_);
      mayWrite_ = nullptr;
      dropping_ = !ask();
    }
    if (dropping_) return false;
    sent_ = true;
    return true;
  }

 private:
  /// Empty once asked, or when nothing is to be asked.
  std::function<bool()> mayWrite_;
  bool sent_ = false;
  bool dropping_ = false;
};

/// Where the redirected route's printed bytes go: standard output, buffered.
///
/// A sink with a buffer of its own lends the free part of it through Room, so
/// that the screen, which writes a few bytes many times per line, can copy or
/// format straight into it without a call. A byte put there is the same as a
/// byte given to Write at that moment: Room lends only what Write would have
/// appended without sending anything, so the host sees the same writes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Appends bytes; a failed write goes unnoticed.
  virtual void Write(const char* bytes, std::size_t count) = 0;
  /// Sends what is buffered.
  virtual void Flush() = 0;
  /// Why bytes sent so far were lost, in the host's words with its number,
  /// when the host refused a write for a reason other than a reader that went
  /// away (a closed pipe, the reader's own choice): a full disk, an I/O
  /// error. Empty while nothing was lost, and for a sink that cannot tell.
  virtual std::string WhyLost() const { return {}; }
  /// The identity of the regular file the sink writes into; nothing for a
  /// terminal, a pipe, a socket or a device, and for a sink that cannot tell.
  virtual std::optional<FileIdentity> RegularFile() const { return std::nullopt; }
  /// Makes the sink ask `mayWrite` once, just before its first byte would go
  /// to the host (a full buffer, Flush, the sink's end), and never before:
  /// until then every byte stays in the buffer. When the answer is no, those
  /// bytes and all later ones are dropped, the buffer taken anew each time it
  /// fills, and nothing ever reaches the host. A sink that has sent bytes
  /// already, or has been answered, asks nothing more.
  virtual void AskBeforeFirstSend(std::function<bool()> mayWrite) = 0;

  /// Where `count` bytes (at least 1) may be put now, as if written, or null
  /// when they must go through Write (they do not fit, or the sink lends
  /// nothing). The bytes count once Commit is given the end of what was put.
  char* Room(std::size_t count) { return HasRoom(count) ? next_ : nullptr; }
  void Commit(char* end) { next_ = end; }
  /// Whether Room(count) would lend, and where: for a caller that checks
  /// first and then puts its bytes at Next() without testing a pointer. A
  /// sink that lends nothing has both ends null, and no count fits between them.
  bool HasRoom(std::size_t count) const { return count <= static_cast<std::size_t>(end_ - next_); }
  char* Next() const { return next_; }
  /// Write, with the copy done here when the bytes fit.
  void Put(const char* bytes, std::size_t count) {
    if (char* at = Room(count)) {
      std::memcpy(at, bytes, count);
      next_ = at + count;
    } else {
      Write(bytes, count);
    }
  }

 protected:
  /// The free part of the buffer that Room lends; both null lend nothing.
  char* next_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace bw::platform
