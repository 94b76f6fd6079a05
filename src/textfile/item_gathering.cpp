#include "textfile/item_gathering.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "core/run_error.h"
#include "core/termination.h"
#include "textfile/failure_codes.h"
#include "textfile/text_file.h"

namespace bw {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kCtrlZ = '\x1A';
constexpr char kBlank = ' ';
constexpr char kComma = ',';
constexpr char kQuote = '"';

// How one gathering treats a byte. Ordinary bytes are stored; the loop takes
// runs of them with one append and stops only at the few bytes that matter.
enum ByteClass : std::uint8_t {
  kStored = 0,
  kCarriageReturn,  // ends the gathering, unless it follows an LF
  kDroppedNul,
  kDataEnd,  // Ctrl-Z: the data ends here, and the byte stays
  kDroppedLf,
  kEndingBlank,
  kEndingComma,
  kEndingQuote,
};

// What ended a gathering; it decides what is taken behind it.
enum class Ending { kCr, kComma, kBlank, kQuote, kEndOfData };

enum class Gathering { kLine, kNumber, kText, kQuoted };

using ClassTable = std::array<ByteClass, 256>;

constexpr ClassTable MakeTable(Gathering gathering) {
  ClassTable table{};
  auto set = [&table](char byte, ByteClass byteClass) { table[static_cast<unsigned char>(byte)] = byteClass; };
  set(kNul, kDroppedNul);
  set(kCtrlZ, kDataEnd);
  switch (gathering) {
    case Gathering::kLine:
      set(kCr, kCarriageReturn);
      break;
    case Gathering::kNumber:
      set(kCr, kCarriageReturn);
      set(kBlank, kEndingBlank);
      set(kComma, kEndingComma);
      break;
    case Gathering::kText:
      set(kCr, kCarriageReturn);
      set(kLf, kDroppedLf);
      set(kComma, kEndingComma);
      break;
    case Gathering::kQuoted:
      set(kQuote, kEndingQuote);
      break;
  }
  return table;
}

constexpr std::array<ClassTable, 4> kTables{MakeTable(Gathering::kLine), MakeTable(Gathering::kNumber),
                                            MakeTable(Gathering::kText), MakeTable(Gathering::kQuoted)};

// Where the block of `file` holds its first NUL or Ctrl-Z from `from` on;
// bufferCount when it holds none.
std::size_t FindNulOrCtrlZ(const TextFile& file, std::size_t from) {
  const char* const start = file.ioBuffer.data() + from;
  const std::size_t count = file.bufferCount - from;
  const void* nul = std::memchr(start, kNul, count);
  const std::size_t upTo = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : count;
  const void* ctrlZ = std::memchr(start, kCtrlZ, upTo);
  return from + (ctrlZ ? static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - start) : upTo);
}

// The first byte from the buffer position on that is not simply stored in a
// line: a CR, a NUL or a Ctrl-Z, or the end of the block. NULs and Ctrl-Zs are
// rare and looked for once per block that needs it, so a line costs one
// search for its CR.
const char* SkipLineRun(TextFile& file) {
  if (file.nextNulOrCtrlZ == TextFile::kNotLookedFor || file.nextNulOrCtrlZ < file.bufferPosition) {
    file.nextNulOrCtrlZ = FindNulOrCtrlZ(file, file.bufferPosition);
  }
  const char* const cursor = file.ioBuffer.data() + file.bufferPosition;
  const char* const stop = file.ioBuffer.data() + file.nextNulOrCtrlZ;
  const void* cr = std::memchr(cursor, kCr, static_cast<std::size_t>(stop - cursor));
  return cr ? static_cast<const char*>(cr) : stop;
}

// The reading side of one open file: its buffer, refilled a block at a time.
class ByteReader {
 public:
  ByteReader(platform::FileSystem& fileSystem, TextFile& file) : fileSystem_(fileSystem), file_(file) {}

  // Whether a byte is waiting; meets the end of the data otherwise.
  bool HasByte() {
    if (!FillIfUsedUp()) return false;
    if (file_.ioBuffer[file_.bufferPosition] == kCtrlZ) {
      file_.dataEnded = true;
      return false;
    }
    return true;
  }
  char Peek() const { return file_.ioBuffer[file_.bufferPosition]; }
  void Take() { ++file_.bufferPosition; }
  // Takes the next byte when it is `byte`.
  bool TakeIf(char byte) {
    if (!HasByte() || Peek() != byte) return false;
    Take();
    return true;
  }

  // Whether the buffer holds an undelivered byte, reading the next block when
  // it is used up. False once the data has ended.
  bool FillIfUsedUp() {
    if (file_.dataEnded) return false;
    if (file_.bufferPosition < file_.bufferCount) return true;
    // A line that never ends (a device of endless NULs, say, whose bytes are
    // all dropped) would otherwise keep a request to terminate waiting for
    // ever. Ending here is as safe as between lines: nothing is being written.
    // (A stop asked for is carried out by the file system, as the block's
    // read begins.)
    CheckTermination();
    const platform::TransferResult result = fileSystem_.Read(file_.handle, file_.ioBuffer.data(), kBlockSize);
    file_.blockOffset += file_.bufferCount;
    file_.bufferPosition = 0;
    file_.bufferCount = 0;
    if (result.failure != platform::FileFailure::kNone) {
      RaiseRunError(RunErrorCodeFor(FileOperation::kReadBlock, result.failure),
                    WithHostNote(DetailOf(file_), fileSystem_));
    }
    file_.bufferCount = result.count;
    file_.nextNulOrCtrlZ = TextFile::kNotLookedFor;
    if (result.count == 0) file_.dataEnded = true;
    return result.count != 0;
  }

  TextFile& file() { return file_; }

 private:
  platform::FileSystem& fileSystem_;
  TextFile& file_;
};

// Counts `count` lone LFs in the line or item under way.
void NoteLineFeeds(TextFile& file, std::uint64_t count) {
  if (file.counts.lineFeeds == 0) file.counts.firstLineFeedItem = file.itemsRead + 1;
  file.counts.lineFeeds += count;
}

void Store(const TextFile& file, std::string& itemText, const char* bytes, std::size_t count) {
  // The check comes before the bytes are stored, so the text never grows past the limit.
  if (count > kLongestItem - itemText.size()) {
    FailureDetail detail = DetailOf(file);
    detail.cause = "it is longer than 32,766 bytes, the longest line or entry";
    detail.itemOffset = file.itemOffset;
    detail.lineFeedsInItem = static_cast<std::uint64_t>(std::count(itemText.begin(), itemText.end(), kLf) +
                                                        std::count(bytes, bytes + count, kLf));
    RaiseRunError(ErrorCode::kIllegalFunctionCall, std::move(detail));
  }
  itemText.append(bytes, count);
}

// Takes bytes by the table of `gathering` until one ends the gathering. Made
// once for each kind, so that the line, read for every line of a list, has its
// own loop.
template <Gathering gathering>
Ending GatherBytes(ByteReader& reader, std::string& itemText) {
  const ClassTable& table = kTables[static_cast<std::size_t>(gathering)];
  TextFile& file = reader.file();
  bool afterLf = false;
  for (;;) {
    if (!reader.FillIfUsedUp()) return Ending::kEndOfData;
    const char* const buffer = file.ioBuffer.data();
    const char* const runStart = buffer + file.bufferPosition;
    const char* const bufferEnd = buffer + file.bufferCount;
    const char* cursor = runStart;
    if constexpr (gathering == Gathering::kLine) {
      cursor = SkipLineRun(file);
    } else {
      while (cursor != bufferEnd && table[static_cast<unsigned char>(*cursor)] == kStored) ++cursor;
    }
    if (cursor != runStart) {
      Store(file, itemText, runStart, static_cast<std::size_t>(cursor - runStart));
      afterLf = cursor[-1] == kLf;
    }
    file.bufferPosition = static_cast<std::size_t>(cursor - buffer);
    if (cursor == bufferEnd) continue;
    const ByteClass byteClass = table[static_cast<unsigned char>(*cursor)];
    if (byteClass == kDataEnd) {
      file.dataEnded = true;
      return Ending::kEndOfData;
    }
    reader.Take();
    switch (byteClass) {
      case kCarriageReturn:
        if (!afterLf) return Ending::kCr;
        // A CR right behind an LF stays in a line and is dropped from an item.
        if constexpr (gathering == Gathering::kLine) Store(file, itemText, cursor, 1);
        afterLf = false;
        break;
      case kDroppedLf:
        // Dropped from the item, but still a sign of a file with lone LFs.
        NoteLineFeeds(file, 1);
        afterLf = true;
        break;
      case kEndingBlank:
        return Ending::kBlank;
      case kEndingComma:
        return Ending::kComma;
      case kEndingQuote:
        return Ending::kQuote;
      default:  // a dropped NUL
        afterLf = false;
        break;
    }
  }
}

Ending GatherBytesOf(Gathering gathering, ByteReader& reader, std::string& itemText) {
  switch (gathering) {
    case Gathering::kLine:
      return GatherBytes<Gathering::kLine>(reader, itemText);
    case Gathering::kNumber:
      return GatherBytes<Gathering::kNumber>(reader, itemText);
    case Gathering::kText:
      return GatherBytes<Gathering::kText>(reader, itemText);
    case Gathering::kQuoted:
      break;
  }
  return GatherBytes<Gathering::kQuoted>(reader, itemText);
}

void SkipBlanks(ByteReader& reader) {
  while (reader.TakeIf(kBlank)) {
  }
}

// Takes what belongs behind the gathered bytes; any other byte stays for the
// next read. Says what stood there.
ItemSeparator TakeBehind(ByteReader& reader, Ending ending) {
  switch (ending) {
    case Ending::kCr:
      reader.TakeIf(kLf);
      return ItemSeparator::kLineEnd;
    case Ending::kBlank:
    case Ending::kQuote:
      SkipBlanks(reader);
      if (reader.TakeIf(kComma)) return ItemSeparator::kComma;
      if (reader.TakeIf(kCr)) {
        reader.TakeIf(kLf);
        return ItemSeparator::kLineEnd;
      }
      return ItemSeparator::kOther;
    case Ending::kComma:
      return ItemSeparator::kComma;
    case Ending::kEndOfData:
      break;
  }
  return ItemSeparator::kOther;
}

[[noreturn]] void RaisePastEnd(const TextFile& file) { RaiseRunError(ErrorCode::kInputPastEndOfFile, DetailOf(file)); }

// LFs that a line or a number item keeps; the scan costs nothing for a line
// without one, which memchr passes at its own speed.
void NoteKeptLineFeeds(TextFile& file, const std::string& itemText) {
  const char* lf = static_cast<const char*>(std::memchr(itemText.data(), kLf, itemText.size()));
  if (lf != nullptr) {
    const char* const end = itemText.data() + itemText.size();
    NoteLineFeeds(file, static_cast<std::uint64_t>(std::count(lf, end, kLf)));
  }
}

void Gather(ByteReader& reader, ItemKind kind, std::string& itemText) {
  if (!reader.HasByte()) RaisePastEnd(reader.file());
  reader.file().itemOffset = reader.file().blockOffset + reader.file().bufferPosition;
  Gathering gathering = Gathering::kLine;
  if (kind != ItemKind::kLine) {
    while (reader.Peek() == kBlank) {
      reader.Take();
      if (!reader.HasByte()) RaisePastEnd(reader.file());
    }
    gathering = kind == ItemKind::kNumber ? Gathering::kNumber : Gathering::kText;
    if (kind == ItemKind::kText && reader.Peek() == kQuote) {
      reader.Take();
      itemText.push_back(kQuote);
      gathering = Gathering::kQuoted;
    }
  }
  const ItemSeparator separator = TakeBehind(reader, GatherBytesOf(gathering, reader, itemText));
  if (kind != ItemKind::kLine) {
    reader.file().lastSeparator = gathering == Gathering::kQuoted ? ItemSeparator::kQuote : separator;
  }
  if (gathering == Gathering::kLine || gathering == Gathering::kNumber) NoteKeptLineFeeds(reader.file(), itemText);
  ++reader.file().itemsRead;
}

}  // namespace

bool AtEndOfData(platform::FileSystem& fileSystem, TextFile& file) {
  ByteReader reader(fileSystem, file);
  return !reader.HasByte();
}

void GatherItem(platform::FileSystem& fileSystem, TextFile& file, ItemKind kind, std::string& itemText) {
  ByteReader reader(fileSystem, file);
  itemText.clear();
  try {
    Gather(reader, kind, itemText);
  } catch (const std::bad_alloc&) {
    RaiseRunError(ErrorCode::kOutOfStringSpace, DetailOf(file));
  }
}

void GatherRestOfLine(platform::FileSystem& fileSystem, TextFile& file, std::string& lineText) {
  ByteReader reader(fileSystem, file);
  try {
    // A start of at most one block leaves room for a line that ends in the
    // next one; neither that start nor the rest taken there holds an LF, so
    // there is no lone LF to note.
    std::string_view rest;
    if (reader.FillIfUsedUp() && lineText.size() <= kLongestItem - kBlockSize &&
        TakeLineInBlock(file, rest) == LineInBlock::kTaken) {
      lineText.append(rest);
    } else {
      TakeBehind(reader, GatherBytes<Gathering::kLine>(reader, lineText));
      NoteKeptLineFeeds(file, lineText);
    }
  } catch (const std::bad_alloc&) {
    RaiseRunError(ErrorCode::kOutOfStringSpace, DetailOf(file));
  }
  ++file.itemsRead;
}

}  // namespace bw
