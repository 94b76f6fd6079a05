#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/run_error.h"
#include "files/file_system.h"
#include "textfile/text_file.h"

namespace bw {

/// The table of open text files, keyed by file number (1 to 255), with their
/// 512-byte buffers. Every failure is raised as a RunError; open files are
/// closed only by Close or CloseAll, never by unwinding (files still open when
/// the table goes are left to the host, their unwritten bytes given up).
class TextFiles {
 public:
  explicit TextFiles(platform::FileSystem& fileSystem);
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  /// Opens an existing file for reading under `fileNumber`.
  void OpenForReading(std::string_view path, int fileNumber);
  /// Opens or creates a file for writing under `fileNumber`; its old content
  /// goes only when the first block is written or at Close. A file already
  /// open under another number, by its name or by its identity on the host
  /// (a link, another spelling of its path), is refused with RunError 55 and
  /// left as it is.
  void OpenForWriting(std::string_view path, int fileNumber);
  /// True when the file open for reading holds no further data.
  bool AtEnd(int fileNumber) {
    // A byte waiting in the block that is not a Ctrl-Z: the common case, inline.
    const TextFile* const file = Find(fileNumber);
    if (file != nullptr && file->fileMode == FileMode::kReading && !file->dataEnded &&
        file->bufferPosition < file->bufferCount && file->ioBuffer[file->bufferPosition] != '\x1A') {
      return false;
    }
    return AtEndInGeneral(fileNumber);
  }
  /// The next line, without its end-of-line bytes, into `line` (its storage is kept).
  void ReadLine(int fileNumber, std::string& line);
  /// The next line, the same as ReadLine gives: a view into the file's block
  /// when the line lies there whole, else gathered into `storage`. Valid until
  /// the next operation on the file.
  std::string_view ReadLineView(int fileNumber, std::string& storage);
  /// The next number item.
  float ReadNumberItem(int fileNumber);
  /// The next text item.
  std::string ReadTextItem(int fileNumber);
  /// Appends `line` and CR LF to the file's buffer, writing full blocks of 512.
  /// When the disk fills up, the file is closed with what reached it and its
  /// number is free before RunError 61 is raised.
  void WriteLine(int fileNumber, std::string_view line) {
    // Most lines fit into what is left of the block: one copy, and the block,
    // even when now full, is written only when a further byte comes.
    TextFile* const file = Find(fileNumber);
    if (file != nullptr && file->fileMode == FileMode::kWriting && file->bufferCount + line.size() + 2 <= kBlockSize) {
      char* const at = file->ioBuffer.data() + file->bufferCount;
      if (!line.empty()) std::memcpy(at, line.data(), line.size());
      at[line.size()] = '\r';
      at[line.size() + 1] = '\n';
      file->bufferCount += line.size() + 2;
      return;
    }
    WriteLineInGeneral(fileNumber, line);
  }
  /// Writes out what is left in the buffer and closes the file; a number that
  /// is not open is no failure. When this fails, the file has been closed at
  /// the host and its number is free before the failure is raised.
  void Close(int fileNumber);
  /// Closes every open file as Close does, lowest number first. A file whose
  /// closing fails counts as closed; calling again goes on with the rest.
  void CloseAll();
  /// Whether `fileNumber` is open.
  bool IsOpen(int fileNumber) const;

 private:
  struct Table;

  static constexpr int kHighestNumber = 255;

  /// The file open under `fileNumber`, or null.
  TextFile* Find(int fileNumber) const {
    return fileNumber >= 0 && fileNumber <= kHighestNumber ? open_[static_cast<std::size_t>(fileNumber)].get()
                                                           : nullptr;
  }
  bool AtEndInGeneral(int fileNumber);
  void WriteLineInGeneral(int fileNumber, std::string_view line);

  std::string CheckOpening(std::string_view path, int fileNumber) const;
  bool IsOpenByIdentity(const platform::FileIdentity& identity) const;
  TextFile& Enter(int fileNumber, FileMode mode, std::string fileName, platform::FileHandle handle,
                  std::optional<platform::FileIdentity> identity);
  TextFile& OpenFile(int fileNumber);
  TextFile& FileToRead(int fileNumber);
  void Put(TextFile& file, const char* bytes, std::size_t count);
  void WriteBlock(TextFile& file);
  std::optional<ErrorCode> WriteOut(TextFile& file, std::size_t count);

  platform::FileSystem& fileSystem_;
  std::unique_ptr<Table> table_;
  /// The open files by number: a lookup is an index.
  std::array<std::unique_ptr<TextFile>, kHighestNumber + 1> open_;
};

}  // namespace bw
