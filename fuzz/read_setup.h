#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/memory_file_system.h"

namespace bw::fuzz {

/// How the host hands out a file's bytes in one run: the sizes its reads are
/// cut to, and optionally a refusal after some bytes.
struct ReadSetup {
  std::vector<std::size_t> readSizes;  ///< empty: whole blocks
  bool faulty = false;
  platform::Fault fault;
};

/// Takes a ReadSetup from the fuzzer's input.
inline ReadSetup TakeReadSetup(FuzzedDataProvider& input, bool allowFaults) {
  ReadSetup setup;
  const std::size_t sizes = input.ConsumeIntegralInRange<std::size_t>(0, 4);
  for (std::size_t i = 0; i < sizes; ++i) setup.readSizes.push_back(input.ConsumeIntegralInRange<std::size_t>(1, 512));
  if (allowFaults && input.ConsumeIntegralInRange<int>(0, 7) == 7) {
    static constexpr platform::FileFailure kFailures[] = {
        platform::FileFailure::kAccessDenied,   platform::FileFailure::kLocked,
        platform::FileFailure::kWriteProtected, platform::FileFailure::kNotReady,
        platform::FileFailure::kUnknownMedium,  platform::FileFailure::kWriteFault,
        platform::FileFailure::kNoDevice,       platform::FileFailure::kDeviceError,
        platform::FileFailure::kOther,
    };
    setup.faulty = true;
    setup.fault.failure = input.PickValueInArray(kFailures);
    setup.fault.afterBytes = input.ConsumeIntegralInRange<std::size_t>(0, 70000);
  }
  return setup;
}

/// Puts `content` at `path` and makes its reads behave as `setup` says.
inline void Install(platform::MemoryFileSystem& fileSystem, std::string_view path, const std::string& content,
                    const ReadSetup& setup) {
  fileSystem.AddFile(path, content);
  if (!setup.readSizes.empty()) fileSystem.LimitReadSizes(path, setup.readSizes);
  if (setup.faulty) fileSystem.InjectFault(path, platform::MemoryOperation::kRead, setup.fault);
}

/// The file's bytes: the rest of the input, and now and then that rest
/// repeated to some tens of kilobytes, so that lines beyond the longest one
/// are met without huge inputs.
inline std::string TakeContent(FuzzedDataProvider& input) {
  const int stretch = input.ConsumeIntegralInRange<int>(0, 31);
  std::string content = input.ConsumeRemainingBytesAsString();
  if (stretch >= 30 && !content.empty()) {
    const std::size_t length = static_cast<std::size_t>(stretch - 29) * 17000;
    std::string stretched;
    stretched.reserve(length);
    while (stretched.size() < length) stretched += content;
    content = std::move(stretched);
  }
  return content;
}

/// The codes that a refused block read or a failure of the disk can give.
inline bool IsReadFailureCode(int code) {
  return code == 70 || code == 75 || code == 71 || code == 72 || code == 25 || code == 68 || code == 57;
}

}  // namespace bw::fuzz
