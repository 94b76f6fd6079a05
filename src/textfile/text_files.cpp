#include "textfile/text_files.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/run_error.h"
#include "textfile/canonical_path.h"
#include "textfile/failure_codes.h"
#include "textfile/item_gathering.h"
#include "textfile/number_item.h"
#include "textfile/text_file.h"

namespace bw {
namespace {

constexpr int kLowestFileNumber = 1;
constexpr int kHighestFileNumber = 255;
constexpr char kLineEnd[] = {'\r', '\n'};

using platform::FileFailure;

// A text item without its leading tabs and trailing blanks, or the bytes
// between its quotes.
std::string TextFromItem(std::string_view itemText) {
  const std::size_t start = std::min(itemText.find_first_not_of('\t'), itemText.size());
  if (start < itemText.size() && itemText[start] == '"') {
    const std::string_view quoted = itemText.substr(start + 1);
    return std::string(quoted.substr(0, quoted.find('"')));
  }
  const std::size_t last = itemText.find_last_not_of(' ');
  if (last == std::string_view::npos || last < start) return std::string();
  return std::string(itemText.substr(start, last + 1 - start));
}

}  // namespace

struct TextFiles::Table {
  // The text of the last number item, kept so that its storage is reused.
  std::string numberText;
};

TextFiles::TextFiles(platform::FileSystem& fileSystem) : fileSystem_(fileSystem), table_(std::make_unique<Table>()) {}

// Files still open are left to the host: closing one may fail, and a failure is
// raised only by Close or CloseAll.
TextFiles::~TextFiles() = default;

void TextFiles::OpenForReading(std::string_view path, int fileNumber) {
  std::string fileName = CheckOpening(path, fileNumber);
  const platform::OpenResult opened = fileSystem_.OpenExisting(fileName, platform::OpenAccess::kRead);
  if (opened.failure != FileFailure::kNone) {
    RaiseRunError(RunErrorCodeFor(FileOperation::kOpenForReading, opened.failure));
  }
  Enter(fileNumber, FileMode::kReading, std::move(fileName), opened.handle, fileSystem_.Identity(opened.handle));
}

void TextFiles::OpenForWriting(std::string_view path, int fileNumber) {
  std::string fileName = CheckOpening(path, fileNumber);
  for (const auto& file : open_) {
    if (file && file->fileName == fileName) RaiseRunError(ErrorCode::kFileAlreadyOpen);
  }
  platform::OpenResult opened = fileSystem_.OpenExisting(fileName, platform::OpenAccess::kWrite);
  if (opened.failure == FileFailure::kNotFound) opened = fileSystem_.Create(fileName);
  if (opened.failure != FileFailure::kNone) {
    RaiseRunError(RunErrorCodeFor(FileOperation::kOpenForWriting, opened.failure));
  }
  // Writing to a file that is open under another name would destroy what is
  // read from it, so the same file reached by a link or another spelling of
  // its path is refused like the same name.
  const std::optional<platform::FileIdentity> identity = fileSystem_.Identity(opened.handle);
  if (identity && IsOpenByIdentity(*identity)) {
    fileSystem_.Close(opened.handle);
    RaiseRunError(ErrorCode::kFileAlreadyOpen);
  }
  Enter(fileNumber, FileMode::kWriting, std::move(fileName), opened.handle, identity).cutPending = true;
}

bool TextFiles::AtEndInGeneral(int fileNumber) {
  TextFile& file = OpenFile(fileNumber);
  if (file.fileMode != FileMode::kReading) RaiseRunError(ErrorCode::kBadFileMode);
  return AtEndOfData(fileSystem_, file);
}

void TextFiles::ReadLine(int fileNumber, std::string& line) {
  GatherItem(fileSystem_, FileToRead(fileNumber), ItemKind::kLine, line);
}

std::string_view TextFiles::ReadLineView(int fileNumber, std::string& storage) {
  TextFile* const file = Find(fileNumber);
  if (file != nullptr && file->fileMode == FileMode::kReading && !file->dataEnded &&
      file->nextNulOrCtrlZ >= file->bufferPosition) {
    // The line lies in the block whole when a CR comes before the block's
    // next NUL or Ctrl-Z, is not right behind an LF (which keeps it in the
    // line) and is not the block's last byte (the LF after it would be in the
    // next block): then gathering it would give these very bytes.
    const char* const start = file->ioBuffer.data() + file->bufferPosition;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', file->nextNulOrCtrlZ - file->bufferPosition));
    const char* const end = file->ioBuffer.data() + file->bufferCount;
    if (cr != nullptr && cr + 1 != end && (cr == start || cr[-1] != '\n')) {
      const std::size_t behind = cr[1] == '\n' ? 2 : 1;
      file->bufferPosition = static_cast<std::size_t>(cr + behind - file->ioBuffer.data());
      return std::string_view(start, static_cast<std::size_t>(cr - start));
    }
  }
  ReadLine(fileNumber, storage);
  return storage;
}

float TextFiles::ReadNumberItem(int fileNumber) {
  std::string& itemText = table_->numberText;
  GatherItem(fileSystem_, FileToRead(fileNumber), ItemKind::kNumber, itemText);
  return NumberFromItem(itemText);
}

std::string TextFiles::ReadTextItem(int fileNumber) {
  try {
    std::string itemText;
    GatherItem(fileSystem_, FileToRead(fileNumber), ItemKind::kText, itemText);
    return TextFromItem(itemText);
  } catch (const std::bad_alloc&) {
    RaiseRunError(ErrorCode::kOutOfStringSpace);
  }
}

void TextFiles::WriteLineInGeneral(int fileNumber, std::string_view line) {
  TextFile& file = OpenFile(fileNumber);
  if (file.fileMode != FileMode::kWriting) RaiseRunError(ErrorCode::kBadFileMode);
  Put(file, line.data(), line.size());
  Put(file, kLineEnd, sizeof kLineEnd);
}

void TextFiles::Close(int fileNumber) {
  TextFile* const found = Find(fileNumber);
  if (found == nullptr) return;
  TextFile& file = *found;
  std::optional<ErrorCode> code;
  if (file.fileMode == FileMode::kWriting) code = WriteOut(file, file.bufferCount);
  const FileFailure closing = fileSystem_.Close(file.handle);
  // The number is free whatever the outcome: the host has given the handle up.
  open_[static_cast<std::size_t>(fileNumber)].reset();
  if (!code && closing != FileFailure::kNone) code = RunErrorCodeFor(FileOperation::kClose, closing);
  if (code) RaiseRunError(*code);
}

void TextFiles::CloseAll() {
  for (int number = 0; number <= kHighestNumber; ++number) Close(number);
}

bool TextFiles::IsOpen(int fileNumber) const { return Find(fileNumber) != nullptr; }

std::string TextFiles::CheckOpening(std::string_view path, int fileNumber) const {
  if (path.empty()) RaiseRunError(ErrorCode::kBadFileNameOrNumber);
  std::string fileName = CanonicalForm(path, fileSystem_);
  if (path.find_first_of("*?") != std::string_view::npos) RaiseRunError(ErrorCode::kBadFileName);
  if (fileNumber == -1) RaiseRunError(ErrorCode::kIllegalFunctionCall);
  if (fileNumber < kLowestFileNumber || fileNumber > kHighestFileNumber) RaiseRunError(ErrorCode::kBadFileNameOrNumber);
  if (IsOpen(fileNumber)) RaiseRunError(ErrorCode::kFileAlreadyOpen);
  return fileName;
}

bool TextFiles::IsOpenByIdentity(const platform::FileIdentity& identity) const {
  return std::any_of(open_.begin(), open_.end(),
                     [&identity](const auto& file) { return file && file->identity == identity; });
}

TextFile& TextFiles::Enter(int fileNumber, FileMode mode, std::string fileName, platform::FileHandle handle,
                           std::optional<platform::FileIdentity> identity) {
  auto& slot = open_[static_cast<std::size_t>(fileNumber)];
  slot = std::make_unique<TextFile>();
  TextFile& file = *slot;
  file.fileNumber = fileNumber;
  file.fileMode = mode;
  file.fileName = std::move(fileName);
  file.handle = handle;
  file.identity = identity;
  return file;
}

TextFile& TextFiles::OpenFile(int fileNumber) {
  TextFile* const found = Find(fileNumber);
  if (found == nullptr) RaiseRunError(ErrorCode::kBadFileNameOrNumber);
  return *found;
}

TextFile& TextFiles::FileToRead(int fileNumber) {
  TextFile& file = OpenFile(fileNumber);
  if (file.fileMode != FileMode::kReading) RaiseRunError(ErrorCode::kInputPastEndOfFile);
  return file;
}

void TextFiles::Put(TextFile& file, const char* bytes, std::size_t count) {
  while (count != 0) {
    if (file.bufferCount == kBlockSize) WriteBlock(file);
    const std::size_t taken = std::min(count, kBlockSize - file.bufferCount);
    std::memcpy(file.ioBuffer.data() + file.bufferCount, bytes, taken);
    file.bufferCount += taken;
    bytes += taken;
    count -= taken;
  }
}

void TextFiles::WriteBlock(TextFile& file) {
  const std::optional<ErrorCode> code = WriteOut(file, kBlockSize);
  if (!code) return;
  if (*code == ErrorCode::kDiskFull) {
    // A full disk ends the file: it is closed with what did reach it, and its
    // number is free before the failure is raised.
    fileSystem_.Close(file.handle);
    open_[static_cast<std::size_t>(file.fileNumber)].reset();
  }
  RaiseRunError(*code);
}

std::optional<ErrorCode> TextFiles::WriteOut(TextFile& file, std::size_t count) {
  if (file.cutPending) {
    const FileFailure cutting = fileSystem_.CutToZero(file.handle);
    if (cutting != FileFailure::kNone) return RunErrorCodeFor(FileOperation::kWriteBlock, cutting);
    file.cutPending = false;
  }
  if (count == 0) return std::nullopt;
  const platform::TransferResult written = fileSystem_.Write(file.handle, file.ioBuffer.data(), count);
  const std::size_t moved = std::min(written.count, count);
  // What did reach the file leaves the buffer, so that it is not written twice.
  std::memmove(file.ioBuffer.data(), file.ioBuffer.data() + moved, file.bufferCount - moved);
  file.bufferCount -= moved;
  if (moved == count) return std::nullopt;
  return RunErrorCodeFor(FileOperation::kWriteBlock, written.failure);
}

}  // namespace bw
