#pragma once

#include <string>

#include "files/file_system.h"
#include "textfile/text_file.h"

namespace bw {

/// What is gathered: a whole line, a number item or a text item.
enum class ItemKind { kLine, kNumber, kText };

/// The longest line or item that can be gathered, in bytes.
inline constexpr std::size_t kLongestItem = 32766;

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

/// Whether `file` holds an undelivered byte in its buffer, reading its next
/// block when the buffer is used up (raising the code of a refused read);
/// false once its data has ended.
bool FillIfUsedUp(platform::FileSystem& fileSystem, TextFile& file);

/// Goes on gathering a line of which `lineText` holds the start (bytes
/// taken from the file, without an LF at its end), as GatherItem would have
/// gone on with it, and takes the bytes that belong behind it.
void GatherRestOfLine(platform::FileSystem& fileSystem, TextFile& file, std::string& lineText);

}  // namespace bw
