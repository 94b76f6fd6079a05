#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/run_error.h"
#include "files/file_system.h"
#include "textfile/item_gathering.h"
#include "textfile/text_file.h"

namespace bw {

/// Lone LFs met in a file that was read: an LF that ends no line, the sign
/// of a file converted or edited on another system.
struct LineFeedNote {
  /// The canonical name of the file.
  std::string fileName;
  /// How many files had been opened before it (0 for the first).
  std::size_t opening = 0;
  /// How many lone LFs.
  std::uint64_t count = 0;
  /// The program's count of the first line or item that held one.
  std::uint64_t firstItem = 0;
};

/// What a file opened for writing in this run holds.
struct WrittenNote {
  /// The canonical name of the file.
  std::string fileName;
  /// Lines handed to WriteLine, and their bytes with the line ends.
  std::uint64_t lines = 0;
  std::uint64_t bytesHanded = 0;
  /// Bytes that reached the file; fewer than handed when a write failed or
  /// the file is still open with bytes in its buffer.
  std::uint64_t bytesReached = 0;
  /// Whether its old content was cut away (at the first block or the closing).
  bool cut = false;
  /// Written without the lock that keeps a second writer out, as its file
  /// system takes none: the host's reason. Empty when the lock was held.
  std::string unlockedReason;
};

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

  /// Opens an existing file for reading under `fileNumber`. The file it
  /// returns stays where it is until it is closed: a caller that reads it line
  /// after line keeps it and hands it to AtEnd and NextLine, which then need
  /// not look up the number or its mode again.
  TextFile& OpenForReading(std::string_view path, int fileNumber);
  /// Opens or creates a file for writing under `fileNumber`; its old content
  /// goes only when the first block is written or at Close. A file already
  /// open under another number, by its name or by its identity on the host
  /// (a link, another spelling of its path), or read earlier in this run
  /// under another name, is refused with RunError 55 and left as it is; one
  /// that another run holds for writing, with 70, left as it is too. The file
  /// it returns can be kept for WriteLine, as the one of OpenForReading for
  /// reading.
  TextFile& OpenForWriting(std::string_view path, int fileNumber);
  /// Keeps every later opening, for reading or for writing, from the file
  /// `identity`, which the standard stream `stream` ("standard output")
  /// writes into: such an opening is refused with RunError 55 before it opens
  /// anything, when the path's metadata shows it, else just after, closed
  /// again; a file to write is left as it is either way.
  void GuardAgainst(const platform::FileIdentity& identity, std::string stream);
  /// Counts `path` among the files of this run before its opening: DIR.SAV,
  /// the list once BRNDL.CFG has named it. Every file opened counts without
  /// this. A path that gives no file name (its opening will fail on its own)
  /// is left out; nothing is opened and nothing raised.
  void NoteRunFile(std::string_view path);
  /// The path, as it was given, of the file of this run that `identity` is:
  /// one opened (by the identity taken from it then, also when closed since),
  /// or one noted and not opened (by its path's metadata now, which opens
  /// nothing); nothing when it is none of them.
  std::optional<std::string> RunFileWithIdentity(const platform::FileIdentity& identity);
  /// True when the file open for reading holds no further data.
  bool AtEnd(int fileNumber) {
    TextFile* const file = Find(fileNumber);
    if (file != nullptr && file->fileMode == FileMode::kReading) return AtEnd(*file);
    return AtEndInGeneral(fileNumber);
  }
  /// AtEnd of a file that OpenForReading returned and that is still open.
  bool AtEnd(TextFile& file) {
    // A byte waiting in the block that is not a Ctrl-Z: the common case, inline.
    if (!file.dataEnded && file.bufferPosition < file.bufferCount && file.ioBuffer[file.bufferPosition] != '\x1A') {
      return false;
    }
    return AtEndOfData(fileSystem_, file);
  }
  /// The next line, without its end-of-line bytes, into `line` (its storage is kept).
  void ReadLine(int fileNumber, std::string& line);
  /// The next line, without its end-of-line bytes, as ReadLine gives it. The
  /// view holds until the next AtEnd, read or closing of this file (any of
  /// which may fill its buffer anew).
  std::string_view NextLine(int fileNumber) {
    TextFile* const file = Find(fileNumber);
    if (file != nullptr && file->fileMode == FileMode::kReading) return NextLine(*file);
    return NextLineInGeneral(fileNumber);
  }
  /// NextLine of a file that OpenForReading returned and that is still open.
  std::string_view NextLine(TextFile& file) {
    // A line that ends inside the block is handed over where it lies, as
    // gathering it would have given it; one whose block ends plainly is put
    // together with the next block; anything else is gathered.
    if (!file.dataEnded) {
      std::string_view line;
      const LineInBlock found = TakeLineInBlock(file, line);
      if (found == LineInBlock::kTaken) {
        ++file.itemsRead;
        return line;
      }
      if (found == LineInBlock::kRunsOn) return NextLineAcrossBlocks(file);
    }
    return GatherLine(file);
  }
  /// The next number item.
  float ReadNumberItem(int fileNumber);
  /// The next text item.
  std::string ReadTextItem(int fileNumber);
  /// Appends `line` and CR LF to the file's buffer, writing full blocks of 512.
  /// When the disk fills up, the file is closed with what reached it and its
  /// number is free before RunError 61 is raised.
  void WriteLine(int fileNumber, std::string_view line) {
    TextFile* const file = Find(fileNumber);
    if (file != nullptr && file->fileMode == FileMode::kWriting) {
      WriteLine(*file, line);
      return;
    }
    WriteLineInGeneral(fileNumber, line);
  }
  /// WriteLine to a file that OpenForWriting returned and that is still open.
  void WriteLine(TextFile& file, std::string_view line) {
    // Most lines fit into what is left of the block: one copy, and the block,
    // even when now full, is written only when a further byte comes.
    if (file.bufferCount + line.size() + 2 <= kBlockSize) {
      ++file.counts.linesWritten;
      file.counts.bytesHanded += line.size() + 2;
      char* const at = file.ioBuffer.data() + file.bufferCount;
      std::memcpy(at, line.data(), line.size());
      at[line.size()] = '\r';
      at[line.size() + 1] = '\n';
      file.bufferCount += line.size() + 2;
      return;
    }
    WriteLineInBlocks(file, line);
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
  /// What followed the last number or text item read from the file open for
  /// reading under `fileNumber`; kOther when none is open.
  ItemSeparator LastSeparator(int fileNumber) const;
  /// The bytes that the block of the file open for reading under `fileNumber`
  /// holds and that no read has delivered, up to the end of the data (a
  /// Ctrl-Z): what the next read would begin with, as far as it has already
  /// been read from the host. Reads nothing, so that looking cannot fail or
  /// wait; empty when none is open.
  std::string_view Unread(int fileNumber) const;
  /// The files read in this run that held lone LFs, in the order they were
  /// opened, open ones included.
  std::vector<LineFeedNote> LineFeedNotes() const;
  /// The files opened for writing in this run, open ones included.
  std::vector<WrittenNote> WrittenNotes() const;

 private:
  struct Table;

  /// All that the table keeps of one open file: the file, the place of its
  /// opening among the run's openings (the notes come in that order), and,
  /// for one written without the lock that keeps a second writer out, the
  /// host's reason. Made at the opening, gone at the one closing, CloseOpen.
  struct FileRecord {
    TextFile file;
    std::size_t opening = 0;
    std::string unlockedReason;
  };

  /// The record open under `fileNumber`, or null: an index, not a lookup.
  FileRecord* FindRecord(int fileNumber) const {
    return fileNumber >= 0 && fileNumber <= kHighestFileNumber ? open_[static_cast<std::size_t>(fileNumber)].get()
                                                               : nullptr;
  }
  /// The file open under `fileNumber`, or null.
  TextFile* Find(int fileNumber) const {
    FileRecord* const record = FindRecord(fileNumber);
    return record != nullptr ? &record->file : nullptr;
  }
  // The operations by number where the inline lookup did not find the file
  // open in their mode: they raise the RunError of each case.
  bool AtEndInGeneral(int fileNumber);
  std::string_view NextLineInGeneral(int fileNumber);
  void WriteLineInGeneral(int fileNumber, std::string_view line);
  /// The line of a file open for reading whose data has not ended, where the
  /// rest of its block (one byte or more) holds no CR, LF, NUL or Ctrl-Z.
  std::string_view NextLineAcrossBlocks(TextFile& file);
  /// The line of a file open for reading, gathered by the line rule.
  std::string_view GatherLine(TextFile& file);
  /// `line` and its line end put into the blocks of a file open for writing.
  void WriteLineInBlocks(TextFile& file, std::string_view line);

  static WrittenNote WrittenNoteOf(const FileRecord& record);
  static LineFeedNote LineFeedNoteOf(const FileRecord& record);
  /// Closes the file open under `fileNumber` at the host, keeps its notes and
  /// frees its number: the one end of every open file, whatever the outcome.
  /// Gives the host's answer to the closing.
  platform::FileFailure CloseOpen(int fileNumber);
  static FailureDetail OpeningDetail(std::string_view path, int fileNumber, std::string_view fileName);
  std::string CheckOpening(std::string_view path, int fileNumber) const;
  bool IsOpenByIdentity(const platform::FileIdentity& identity) const;
  void RefuseGuarded(std::optional<platform::FileIdentity> identity, std::optional<platform::FileHandle> opened,
                     std::string_view path, int fileNumber, const std::string& fileName);
  void RefuseEarlierRunFile(const platform::FileIdentity& identity, platform::FileHandle opened, std::string_view path,
                            int fileNumber, const std::string& fileName);
  void RecordRunFile(std::string_view path, const std::string& fileName,
                     std::optional<platform::FileIdentity> identity);
  FileRecord& Enter(int fileNumber, FileMode mode, std::string fileName, platform::FileHandle handle,
                    std::optional<platform::FileIdentity> identity);
  TextFile& OpenFile(int fileNumber);
  TextFile& FileToRead(int fileNumber);
  void Put(TextFile& file, const char* bytes, std::size_t count);
  void WriteBlock(TextFile& file);
  std::optional<ErrorCode> WriteOut(TextFile& file, std::size_t count);

  platform::FileSystem& fileSystem_;
  std::unique_ptr<Table> table_;
  /// The open files by number, each kept where it was made until its closing.
  std::array<std::unique_ptr<FileRecord>, kHighestFileNumber + 1> open_{};
};

}  // namespace bw
