#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/run_error.h"
#include "files/file_system.h"

namespace bw {

/// Bytes in a file's buffer, and in every block read from or written to a file.
inline constexpr std::size_t kBlockSize = 512;

/// The file numbers a file can be opened under.
inline constexpr int kLowestFileNumber = 1;
inline constexpr int kHighestFileNumber = 255;

/// Whether a file was opened to be read or to be written.
enum class FileMode { kReading, kWriting };

/// What stood between a number or text item and what follows it.
enum class ItemSeparator : std::uint8_t {
  kComma,    ///< a comma, the one that ended it or one taken after its blanks
  kLineEnd,  ///< a CR (with an LF right after it)
  kQuote,    ///< the closing double quote of a quoted text item, whatever followed
  kOther,    ///< the end of the data, or nothing: the next byte begins the next item
};

/// One open file of the table of text files: what it is, the block it
/// moves through, the reader's and the writer's state, and apart from them
/// the counts that only the notes and failure lines after the run read.
struct TextFile {
  // What it is.
  int fileNumber = 0;
  FileMode fileMode = FileMode::kReading;
  /// The canonical form of the path it was opened by; the same-name check compares it.
  std::string fileName;
  platform::FileHandle handle = -1;
  /// What makes it the same file as another on the host, when the host can tell.
  std::optional<platform::FileIdentity> identity;

  // The block.
  /// Reading: the last block read. Writing: the bytes not yet written.
  std::array<char, kBlockSize> ioBuffer{};
  /// How many bytes of ioBuffer are in use.
  std::size_t bufferCount = 0;

  // The reader's state.
  /// The next byte of ioBuffer to deliver.
  std::size_t bufferPosition = 0;
  /// The offset in the file of the block in ioBuffer, and of the first byte
  /// of the line or item that is being gathered in pieces (set only where
  /// gathering begins, not for a line taken whole in its block, which cannot
  /// fail), for the line that explains a line too long.
  std::uint64_t blockOffset = 0;
  std::uint64_t itemOffset = 0;
  /// Where the block holds its next NUL or Ctrl-Z at or after bufferPosition
  /// (bufferCount when none), once a line has been gathered from the block in
  /// pieces, so that the rest of it can be scanned for its CR alone; looked
  /// for again once bufferPosition passes it, and first looked for when it
  /// is kNotLookedFor (after each block read).
  static constexpr std::size_t kNotLookedFor = static_cast<std::size_t>(-1);
  std::size_t nextNulOrCtrlZ = kNotLookedFor;
  /// The last line that had to be gathered in pieces (one that crossed a
  /// block, or held a NUL, a Ctrl-Z or an LF).
  std::string lineText;
  /// The end of the data has been met; it stays met until closing.
  bool dataEnded = false;
  /// What followed the last number or text item gathered.
  ItemSeparator lastSeparator = ItemSeparator::kOther;
  /// Lines and items gathered so far, the program's own count: the number of
  /// the last one, which the pass and every failure of the file name.
  std::uint64_t itemsRead = 0;

  // The writer's state.
  /// The old content has still to be cut away before the first block.
  bool cutPending = false;

  /// What the run's notes report of the file; nothing reads them to decide
  /// what is read or written.
  struct Counts {
    /// Reading: lone LFs met so far (an LF ends no line), and the count of
    /// the first line or item that held one.
    std::uint64_t lineFeeds = 0;
    std::uint64_t firstLineFeedItem = 0;
    /// Writing: lines handed to WriteLine, their bytes with the line ends,
    /// and the bytes that reached the file.
    std::uint64_t linesWritten = 0;
    std::uint64_t bytesHanded = 0;
    std::uint64_t bytesReached = 0;
  };
  Counts counts;
};

/// What a failure of `file` is about: its number, its name, the count of the
/// line or item under way and the lone LFs met so far.
FailureDetail DetailOf(const TextFile& file);

/// `detail` with what the host noted when it refused the operation.
FailureDetail WithHostNote(FailureDetail detail, const platform::FileSystem& fileSystem);

}  // namespace bw
