#include <windows.h>

#include <memory>

#include "output/buffered_sink.h"
#include "output/standard_output.h"

namespace bw::platform {

namespace {

// WriteFile translates no line ends; a failure (a closed pipe, a full disk)
// ends the write unnoticed.
void WriteAllIgnoringFailure(HANDLE output, const char* bytes, std::size_t count) {
  while (count > 0) {
    DWORD written = 0;
    if (!::WriteFile(output, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0) return;
    bytes += written;
    count -= written;
  }
}

}  // namespace

std::unique_ptr<ByteSink> MakeStandardOutputSink() {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return std::make_unique<BufferedSink>(
      [output](const char* bytes, std::size_t count) { WriteAllIgnoringFailure(output, bytes, count); });
}

std::unique_ptr<ByteSink> MakeStandardErrorSink() {
  const HANDLE output = ::GetStdHandle(STD_ERROR_HANDLE);
  return std::make_unique<BufferedSink>(
      [output](const char* bytes, std::size_t count) { WriteAllIgnoringFailure(output, bytes, count); });
}

}  // namespace bw::platform
