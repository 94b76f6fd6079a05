#pragma once

#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace bw::bench {

/// The leanest file system that the text-file layer can run on: files held in
/// strings, reads served from them, writes only counted. It keeps the
/// micro-benchmarks about the layer above it rather than about a fake's
/// bookkeeping (the tests' MemoryFileSystem records every call).
class BufferFileSystem final : public platform::FileSystem {
 public:
  /// Adds or replaces a file, by its canonical path ("C:\LIST.LST").
  void AddFile(const std::string& path, std::string content) { files_[path] = std::move(content); }
  /// Bytes written through all handles since the start.
  std::size_t BytesWritten() const { return written_; }

  char CurrentDrive() override { return 'C'; }
  std::optional<std::string> CurrentDirectory(char drive) override {
    if (drive != 'C') return std::nullopt;
    return std::string("\\");
  }
  platform::OpenResult OpenExisting(std::string_view canonicalPath, platform::OpenAccess access) override {
    if (access == platform::OpenAccess::kWrite) return Create(canonicalPath);
    const auto found = files_.find(std::string(canonicalPath));
    if (found == files_.end()) return {-1, platform::FileFailure::kNotFound};
    return Open(&found->second);
  }
  platform::OpenResult Create(std::string_view) override { return Open(nullptr); }
  platform::TransferResult Read(platform::FileHandle file, char* buffer, std::size_t size) override {
    Handle& handle = handles_[file];
    const std::size_t count = std::min(size, handle.data->size() - handle.position);
    std::memcpy(buffer, handle.data->data() + handle.position, count);
    handle.position += count;
    return {count, platform::FileFailure::kNone};
  }
  platform::TransferResult Write(platform::FileHandle, const char*, std::size_t size) override {
    written_ += size;
    return {size, platform::FileFailure::kNone};
  }
  platform::FileFailure CutToZero(platform::FileHandle) override { return platform::FileFailure::kNone; }
  platform::FileFailure Close(platform::FileHandle file) override {
    handles_.erase(file);
    return platform::FileFailure::kNone;
  }
  std::optional<platform::FileIdentity> Identity(platform::FileHandle file) override {
    return platform::FileIdentity{1, static_cast<std::uint64_t>(file)};
  }
  // Names carry no identity here: the benchmarks guard no standard stream's file.
  std::optional<platform::FileIdentity> IdentityAt(std::string_view) override { return std::nullopt; }

 private:
  struct Handle {
    const std::string* data = nullptr;
    std::size_t position = 0;
  };
  platform::OpenResult Open(const std::string* data) {
    handles_[next_] = Handle{data ? data : &empty_, 0};
    return {next_++, platform::FileFailure::kNone};
  }

  std::map<std::string, std::string> files_;
  std::map<platform::FileHandle, Handle> handles_;
  std::string empty_;
  platform::FileHandle next_ = 3;
  std::size_t written_ = 0;
};

}  // namespace bw::bench
