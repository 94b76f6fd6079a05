#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "output/standard_output.h"

namespace bw::platform {
namespace {

// A temporary file, removed at the end, opened once for reading only.
class ReadOnlyHandle {
 public:
  ReadOnlyHandle() {
    wchar_t directory[MAX_PATH];
    ::GetTempPathW(MAX_PATH, directory);
    ::GetTempFileNameW(directory, L"bw", 0, name_);
    handle_ = ::CreateFileW(name_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~ReadOnlyHandle() {
    ::CloseHandle(handle_);
    ::DeleteFileW(name_);
  }
  ReadOnlyHandle(const ReadOnlyHandle&) = delete;
  ReadOnlyHandle& operator=(const ReadOnlyHandle&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  wchar_t name_[MAX_PATH] = {};
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// What a sink of the standard handle `which` says it lost, with the handle
// set to `handle` while it is made and written to (nothing is checked then).
std::string LostThrough(DWORD which, HANDLE handle) {
  const HANDLE saved = ::GetStdHandle(which);
  ::SetStdHandle(which, handle);
  std::string lost;
  {
    const auto sink = which == STD_OUTPUT_HANDLE ? MakeStandardOutputSink() : MakeStandardErrorSink();
    const std::string screen(200'000, 's');
    sink->Write(screen.data(), screen.size());
    sink->Flush();
    lost = sink->WhyLost();
  }
  ::SetStdHandle(which, saved);
  return lost;
}

// A program started without a standard handle (none, NULL, or
// INVALID_HANDLE_VALUE, which is also the process's own pseudo-handle): its
// bytes go nowhere, as to NUL, and nothing counts as lost. A handle that
// refuses writes is named with its GetLastError number.
TEST(StandardOutputSink, AMissingHandleTakesBytesAsNulAndARefusalIsNamed) {
  ReadOnlyHandle readOnly;
  ASSERT_NE(readOnly.handle(), INVALID_HANDLE_VALUE);
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    SCOPED_TRACE(which == STD_OUTPUT_HANDLE ? "standard output" : "standard error");
    EXPECT_EQ(LostThrough(which, nullptr), "");
    EXPECT_EQ(LostThrough(which, INVALID_HANDLE_VALUE), "");
    const std::string refused = LostThrough(which, readOnly.handle());
    EXPECT_NE(refused.find("(GetLastError "), std::string::npos) << refused;
  }
}

// The identity of the file a standard handle writes into, as a sink made
// with it tells it: the same through two handles of one file, another for
// another file, and none for NUL, which is no file of a run.
TEST(StandardOutputSink, AFileOnDiskIsToldByItsIdentityAndNULIsNone) {
  wchar_t directory[MAX_PATH];
  ::GetTempPathW(MAX_PATH, directory);
  wchar_t one[MAX_PATH];
  wchar_t two[MAX_PATH];
  ::GetTempFileNameW(directory, L"bw", 0, one);
  ::GetTempFileNameW(directory, L"bw", 0, two);
  const auto open = [](const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE handles[] = {open(one), open(one), open(two),
                            ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  std::vector<std::optional<FileIdentity>> identities;
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE saved = ::GetStdHandle(which);
    for (const HANDLE handle : handles) {
      ASSERT_NE(handle, INVALID_HANDLE_VALUE);
      ::SetStdHandle(which, handle);
      identities.push_back(
          (which == STD_OUTPUT_HANDLE ? MakeStandardOutputSink() : MakeStandardErrorSink())->RegularFile());
    }
    ::SetStdHandle(which, saved);
  }
  for (const HANDLE handle : handles) ::CloseHandle(handle);
  ::DeleteFileW(one);
  ::DeleteFileW(two);
  for (std::size_t i = 0; i < identities.size(); i += 4) {
    ASSERT_TRUE(identities[i].has_value());
    EXPECT_EQ(identities[i + 1], identities[i]);
    ASSERT_TRUE(identities[i + 2].has_value());
    EXPECT_NE(identities[i + 2], identities[i]);
    EXPECT_EQ(identities[i + 3], std::nullopt);
  }
}

}  // namespace
}  // namespace bw::platform
