#include <windows.h>

#include <memory>
#include <string>

#include "output/standard_output.h"

namespace bw::platform {

namespace {

// Standard output through a buffer, written with WriteFile: no translation of
// line ends, and a failure (a closed pipe, a full disk) goes unnoticed.
class HandleSink final : public ByteSink {
 public:
  static constexpr std::size_t kCapacity = 64 * 1024;

  explicit HandleSink(HANDLE output) : output_(output) {}
  ~HandleSink() override { Flush(); }
  HandleSink(const HandleSink&) = delete;
  HandleSink& operator=(const HandleSink&) = delete;

  void Write(const char* bytes, std::size_t count) override {
    if (buffer_.size() + count > kCapacity) Flush();
    if (count >= kCapacity) {
      WriteAll(bytes, count);
      return;
    }
    buffer_.append(bytes, count);
  }

  void Flush() override {
    WriteAll(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  void WriteAll(const char* bytes, std::size_t count) {
    while (count > 0) {
      DWORD written = 0;
      if (!::WriteFile(output_, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0) return;
      bytes += written;
      count -= written;
    }
  }

  HANDLE output_;
  std::string buffer_;
};

}  // namespace

std::unique_ptr<ByteSink> MakeStandardOutputSink() {
  return std::make_unique<HandleSink>(::GetStdHandle(STD_OUTPUT_HANDLE));
}

std::unique_ptr<ByteSink> MakeStandardErrorSink() {
  return std::make_unique<HandleSink>(::GetStdHandle(STD_ERROR_HANDLE));
}

}  // namespace bw::platform
