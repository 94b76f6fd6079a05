#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "files/file_system.h"
#include "textfile/text_file.h"

namespace bw {

/// What is gathered: a whole line, a number item or a text item.
enum class ItemKind { kLine, kNumber, kText };

/// The longest line or item that can be gathered, in bytes.
inline constexpr std::size_t kLongestItem = 32766;

/// How the line at the read position of a block stands in that block.
enum class LineInBlock {
  /// It ends in the block, and has been taken with its line end.
  kTaken,
  /// The rest of the block, one byte or more, holds no CR, LF, NUL or
  /// Ctrl-Z: the line runs on into the next block.
  kRunsOn,
  /// Anything else (an LF, NUL or Ctrl-Z before its end, a CR that is the
  /// block's last byte or has a Ctrl-Z behind it, an empty block): it is gathered.
  kGathered,
};

/// The line rule where it needs no byte of another block: the line that
/// begins at the read position of `file` (open for reading, its data not
/// ended) ends inside the block when its bytes up to a CR hold no LF, NUL or
/// Ctrl-Z and a further byte that is no Ctrl-Z follows the CR there, for then
/// whether an LF goes with the CR is known. Such a line is taken, its CR and
/// an LF right behind it with it, and `line` is its bytes where they lie in
/// the block (they hold until the block is read anew). The count of lines
/// read is left to the caller.
inline LineInBlock TakeLineInBlock(TextFile& file, std::string_view& line) {
  const char* const buffer = file.ioBuffer.data();
  const char* const start = buffer + file.bufferPosition;
  const char* const stop = buffer + file.bufferCount;
  const char* const end = FindLineStop(start, stop, buffer + kBlockSize);
  if (end + 1 < stop && *end == '\r' && end[1] != '\x1A') {
    file.bufferPosition = static_cast<std::size_t>(end - buffer) + (end[1] == '\n' ? 2 : 1);
    line = {start, static_cast<std::size_t>(end - start)};
    return LineInBlock::kTaken;
  }
  return end == stop && start != stop ? LineInBlock::kRunsOn : LineInBlock::kGathered;
}

/// Whether `file`, open for reading, holds no further data. Looks at the next
/// byte without taking it, reading the next block when the buffer is used up,
/// and marks the data as ended when it meets the end.
bool AtEndOfData(platform::FileSystem& fileSystem, TextFile& file);

/// Gathers the next line or item of `file` into `itemText` (its storage is
/// kept), then takes the bytes that belong behind it. For a text item that
/// begins with a double quote, `itemText` begins with that quote. Raises
/// RunError 62 when no data is left at the start, 5 when more than
/// kLongestItem bytes would be stored, 14 when memory runs out, and the code of
/// a refused block read.
void GatherItem(platform::FileSystem& fileSystem, TextFile& file, ItemKind kind, std::string& itemText);

/// Goes on with a line of which `lineText` holds the start: the plain rest
/// of a block that `file` has used up (at most one block of bytes, none of
/// them a CR, LF, NUL or Ctrl-Z). Reads the next block, where the line most
/// often ends as TakeLineInBlock takes it; otherwise gathers on as GatherItem
/// would have, and takes the bytes that belong behind the line. Counts the line.
void GatherRestOfLine(platform::FileSystem& fileSystem, TextFile& file, std::string& lineText);

}  // namespace bw
