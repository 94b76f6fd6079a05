#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace bw {

/// The table of open text files, keyed by file number (1 to 255), with their
/// 512-byte buffers. Every failure is raised as a RunError; open files are
/// closed only by Close or CloseAll, never by unwinding.
class TextFiles {
 public:
  explicit TextFiles(platform::FileSystem& fileSystem);
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  /// Opens an existing file for reading under `fileNumber`.
  void OpenForReading(std::string_view path, int fileNumber);
  /// Opens or creates a file for writing under `fileNumber`; its old content
  /// goes only when the first block is written or at Close.
  void OpenForWriting(std::string_view path, int fileNumber);
  /// True when the file open for reading holds no further data.
  bool AtEnd(int fileNumber);
  /// The next line, without its end-of-line bytes, into `line` (its storage is kept).
  void ReadLine(int fileNumber, std::string& line);
  /// The next number item.
  float ReadNumberItem(int fileNumber);
  /// The next text item.
  std::string ReadTextItem(int fileNumber);
  /// Appends `line` and CR LF to the file's buffer, writing full blocks of 512.
  void WriteLine(int fileNumber, std::string_view line);
  /// Closes the file; a number that is not open is no failure.
  void Close(int fileNumber);
  /// Closes every open file as Close does, lowest number first. A file whose
  /// closing fails counts as closed; calling again goes on with the rest.
  void CloseAll();
  /// Whether `fileNumber` is open.
  bool IsOpen(int fileNumber) const;

 private:
  struct Table;
  platform::FileSystem& fileSystem_;
  std::unique_ptr<Table> table_;
};

}  // namespace bw
