#include "output/standard_output_posix.h"

#include <langinfo.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/stop_wait.h"
#include "core/system_reason.h"
#include "output/buffered_sink.h"
#include "output/standard_output.h"
#include "output/terminal_text.h"

namespace bw::platform {

namespace {
// A pipe that shows room takes this much without blocking, so a write of it
// never waits where a request to terminate cannot end the wait.
constexpr std::size_t kWriteSlice = PIPE_BUF;
}  // namespace

bool WriteMayWait(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return true;
  if (S_ISREG(status.st_mode)) return false;
  struct stat null {};
  return !(S_ISCHR(status.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           status.st_rdev == null.st_rdev);
}

void WriteAllIgnoringFailure(int descriptor, const char* bytes, std::size_t count, bool mayWait, int* failure) {
  const int savedErrno = errno;
  while (count > 0) {
    // A reader that stalls (a terminal that is not read, a pipe into a program
    // that stopped) keeps the write waiting; a request to terminate ends that
    // wait and the rest is dropped. A reader that takes the bytes gets them
    // all, also after a request, so a frame is not cut inside an escape
    // sequence before the terminal is put back. A regular file or /dev/null
    // never waits and takes every byte at once.
    if (mayWait && !bw::WaitUnlessStopped(descriptor, bw::ReadyFor::kWriting)) break;
    const ssize_t written = ::write(descriptor, bytes, mayWait ? std::min(count, kWriteSlice) : count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Another program may have left the terminal non-blocking; wait (at the
      // top) until it takes more rather than drop part of a frame.
      continue;
    } else {
      // A write that takes nothing and names no reason found no room.
      const int error = written < 0 ? errno : ENOSPC;
      if (failure != nullptr && error != EPIPE) *failure = error;
      break;
    }
  }
  errno = savedErrno;
}

namespace {

// Only a regular file can be one of the files a run reads or writes; a
// terminal, a pipe, a socket or a device never is.
std::optional<FileIdentity> RegularFileOf(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// A sink of the descriptor that notes the first write it lost.
std::unique_ptr<ByteSink> MakeSinkOf(int descriptor) {
  const bool mayWait = WriteMayWait(descriptor);
  auto lostBecause = std::make_shared<int>(0);
  return std::make_unique<BufferedSink>(
      [descriptor, mayWait, lostBecause](const char* bytes, std::size_t count) {
        int failure = 0;
        WriteAllIgnoringFailure(descriptor, bytes, count, mayWait, &failure);
        if (*lostBecause == 0) *lostBecause = failure;
      },
      BufferedSink::kDefaultCapacity,
      [lostBecause] { return *lostBecause == 0 ? std::string() : bw::ErrnoReason(*lostBecause); },
      RegularFileOf(descriptor));
}

}  // namespace

std::unique_ptr<ByteSink> MakeStandardOutputSink() { return MakeSinkOf(STDOUT_FILENO); }

std::unique_ptr<ByteSink> MakeStandardErrorSink() { return MakeSinkOf(STDERR_FILENO); }

namespace {

// The character set of the user's locale as the C library resolves it (LC_ALL,
// then LC_CTYPE, then LANG; a locale that is not installed is the C locale's,
// 8-bit, the safer guess). The program's own character type stays the C
// locale's: it is set back at once, so that nothing else changes.
TerminalCharset LocaleCharset() {
  const char* const current = std::setlocale(LC_CTYPE, nullptr);
  const std::string own = current != nullptr ? current : "C";
  TerminalCharset charset = TerminalCharset::kEightBit;
  if (std::setlocale(LC_CTYPE, "") != nullptr) charset = CharsetOfCodeset(::nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, own.c_str());
  return charset;
}

}  // namespace

std::unique_ptr<ByteSink> MakeTerminalTextSink(std::unique_ptr<ByteSink> standardOutput) {
  return std::make_unique<TerminalTextSink>(std::move(standardOutput), LocaleCharset());
}

}  // namespace bw::platform
