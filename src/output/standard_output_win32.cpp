#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/system_reason.h"
#include "output/buffered_sink.h"
#include "output/standard_output.h"

namespace bw::platform {

namespace {

// WriteFile translates no line ends; a failure (a closed pipe, a full disk)
// ends the write unnoticed, and the first one is kept in `lostBecause` but
// for a reader that went away (its own choice) and a handle that is none (a
// stream the program was started without, passed on as a stale value), which
// is as missing.
void WriteAllIgnoringFailure(HANDLE output, const char* bytes, std::size_t count, DWORD& lostBecause) {
  while (count > 0) {
    DWORD written = 0;
    if (!::WriteFile(output, bytes, static_cast<DWORD>(count), &written, nullptr)) {
      const DWORD error = ::GetLastError();
      const bool noLoss = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
                          error == ERROR_INVALID_HANDLE;
      if (!noLoss && lostBecause == 0) lostBecause = error;
      return;
    }
    if (written == 0) {
      if (lostBecause == 0) lostBecause = ERROR_DISK_FULL;
      return;
    }
    bytes += written;
    count -= written;
  }
}

// Only a file on a disk can be one of the files a run reads or writes; the
// console, a pipe or NUL never is.
std::optional<FileIdentity> RegularFileOf(HANDLE output) {
  if (::GetFileType(output) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(output, &information)) return std::nullopt;
  const std::uint64_t index =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return FileIdentity{information.dwVolumeSerialNumber, index};
}

// A sink of the standard handle `which`. A program started without it has
// none, NULL or INVALID_HANDLE_VALUE there (the last also the process's own
// pseudo-handle): its bytes then go nowhere, as to NUL, and none is lost.
std::unique_ptr<ByteSink> MakeSinkOf(DWORD which) {
  const HANDLE output = ::GetStdHandle(which);
  const bool missing = output == nullptr || output == INVALID_HANDLE_VALUE;
  auto lostBecause = std::make_shared<DWORD>(0);
  return std::make_unique<BufferedSink>(
      [output, missing, lostBecause](const char* bytes, std::size_t count) {
        if (!missing) WriteAllIgnoringFailure(output, bytes, count, *lostBecause);
      },
      BufferedSink::kDefaultCapacity,
      [lostBecause] { return *lostBecause == 0 ? std::string() : bw::WindowsErrorReason(*lostBecause); },
      missing ? std::nullopt : RegularFileOf(output));
}

}  // namespace

std::unique_ptr<ByteSink> MakeStandardOutputSink() { return MakeSinkOf(STD_OUTPUT_HANDLE); }

std::unique_ptr<ByteSink> MakeStandardErrorSink() { return MakeSinkOf(STD_ERROR_HANDLE); }

// The console is never given the stream of text: it always takes the grid
// route, whose cells show every byte as a glyph.
std::unique_ptr<ByteSink> MakeTerminalTextSink(std::unique_ptr<ByteSink> standardOutput) { return standardOutput; }

}  // namespace bw::platform
