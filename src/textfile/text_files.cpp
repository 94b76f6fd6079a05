#include "textfile/text_files.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/printable.h"
#include "core/run_error.h"
#include "textfile/canonical_path.h"
#include "textfile/failure_codes.h"
#include "textfile/item_gathering.h"
#include "textfile/number_item.h"
#include "textfile/text_file.h"

namespace bw {
namespace {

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

// What the table keeps beside its open files, each of which is a FileRecord
// of its own: what outlives a file's closing, and what no file number owns.
struct TextFiles::Table {
  // How many files have been opened.
  std::size_t openings = 0;
  // The notes of files read and closed, and of those written and closed.
  std::vector<LineFeedNote> closedNotes;
  std::vector<WrittenNote> closedWrites;
  // The text of the last number item, kept so that its storage is reused.
  std::string numberText;
  // The files of this run: every one opened, with the identity taken at its
  // opening, and those noted before theirs. A run has three.
  struct RunFile {
    std::string fileName;
    std::string path;
    std::optional<platform::FileIdentity> identity;
  };
  std::vector<RunFile> runFiles;
  // The files that the standard streams write into, which no opening may reach.
  std::vector<std::pair<platform::FileIdentity, std::string>> guarded;
};

TextFiles::TextFiles(platform::FileSystem& fileSystem) : fileSystem_(fileSystem), table_(std::make_unique<Table>()) {}

// Files still open are left to the host: closing one may fail, and a failure is
// raised only by Close or CloseAll.
TextFiles::~TextFiles() = default;

TextFile& TextFiles::OpenForReading(std::string_view path, int fileNumber) {
  std::string fileName = CheckOpening(path, fileNumber);
  // One of the run's files from here, so that the report of a refused
  // opening is kept from a standard stream that writes into it.
  RecordRunFile(path, fileName, std::nullopt);
  if (!table_->guarded.empty()) {
    RefuseGuarded(fileSystem_.IdentityAt(fileName), std::nullopt, path, fileNumber, fileName);
  }
  const platform::OpenResult opened = fileSystem_.OpenExisting(fileName, platform::OpenAccess::kRead);
  if (opened.failure != FileFailure::kNone) {
    RaiseRunError(RunErrorCodeFor(FileOperation::kOpenForReading, opened.failure),
                  WithHostNote(OpeningDetail(path, fileNumber, fileName), fileSystem_));
  }
  const std::optional<platform::FileIdentity> identity = fileSystem_.Identity(opened.handle);
  RefuseGuarded(identity, opened.handle, path, fileNumber, fileName);
  RecordRunFile(path, fileName, identity);
  return Enter(fileNumber, FileMode::kReading, std::move(fileName), opened.handle, identity).file;
}

TextFile& TextFiles::OpenForWriting(std::string_view path, int fileNumber) {
  std::string fileName = CheckOpening(path, fileNumber);
  for (const std::unique_ptr<FileRecord>& record : open_) {
    if (record && record->file.fileName == fileName) {
      FailureDetail detail = OpeningDetail(path, fileNumber, fileName);
      detail.cause = "it is the file being read, open under another number";
      RaiseRunError(ErrorCode::kFileAlreadyOpen, std::move(detail));
    }
  }
  RecordRunFile(path, fileName, std::nullopt);
  // Asked before the opening, whose restriction against a second writer
  // could meet the shell's own opening of the file first.
  if (!table_->guarded.empty()) {
    RefuseGuarded(fileSystem_.IdentityAt(fileName), std::nullopt, path, fileNumber, fileName);
  }
  platform::OpenResult opened = fileSystem_.OpenExisting(fileName, platform::OpenAccess::kWrite);
  if (opened.failure == FileFailure::kNotFound) opened = fileSystem_.Create(fileName);
  if (opened.failure != FileFailure::kNone) {
    RaiseRunError(RunErrorCodeFor(FileOperation::kOpenForWriting, opened.failure),
                  WithHostNote(OpeningDetail(path, fileNumber, fileName), fileSystem_));
  }
  // Writing to a file that is open under another name would destroy what is
  // read from it, so the same file reached by a link or another spelling of
  // its path is refused like the same name.
  const std::optional<platform::FileIdentity> identity = fileSystem_.Identity(opened.handle);
  if (identity && IsOpenByIdentity(*identity)) {
    fileSystem_.Close(opened.handle);
    FailureDetail detail = OpeningDetail(path, fileNumber, fileName);
    detail.cause = "it is the file being read, reached by another name (a link)";
    RaiseRunError(ErrorCode::kFileAlreadyOpen, std::move(detail));
  }
  if (identity) RefuseEarlierRunFile(*identity, opened.handle, path, fileNumber, fileName);
  RefuseGuarded(identity, opened.handle, path, fileNumber, fileName);
  RecordRunFile(path, fileName, identity);
  FileRecord& record = Enter(fileNumber, FileMode::kWriting, std::move(fileName), opened.handle, identity);
  record.file.cutPending = true;
  record.unlockedReason = std::move(opened.unlockedReason);
  return record.file;
}

bool TextFiles::AtEndInGeneral(int fileNumber) {
  TextFile& file = OpenFile(fileNumber);
  if (file.fileMode != FileMode::kReading) RaiseRunError(ErrorCode::kBadFileMode);
  return AtEndOfData(fileSystem_, file);
}

void TextFiles::ReadLine(int fileNumber, std::string& line) {
  const std::string_view next = NextLine(fileNumber);
  try {
    line.assign(next);
  } catch (const std::bad_alloc&) {
    RaiseRunError(ErrorCode::kOutOfStringSpace, DetailOf(*Find(fileNumber)));
  }
}

std::string_view TextFiles::NextLineInGeneral(int fileNumber) { return NextLine(FileToRead(fileNumber)); }

std::string_view TextFiles::GatherLine(TextFile& file) {
  GatherItem(fileSystem_, file, ItemKind::kLine, file.lineText);
  return file.lineText;
}

std::string_view TextFiles::NextLineAcrossBlocks(TextFile& file) {
  // A line that runs on into the next block: the rest of this one, plain
  // (no CR, LF, NUL or Ctrl-Z), is its start, and the next block its end
  // when it ends there as plainly; else it is gathered on from there.
  std::string& line = file.lineText;
  try {
    line.assign(file.ioBuffer.data() + file.bufferPosition, file.bufferCount - file.bufferPosition);
    // Room for the part in the next block as well, so that adding it allocates nothing.
    line.reserve(2 * kBlockSize);
  } catch (const std::bad_alloc&) {
    RaiseRunError(ErrorCode::kOutOfStringSpace, DetailOf(file));
  }
  file.itemOffset = file.blockOffset + file.bufferPosition;
  file.bufferPosition = file.bufferCount;
  GatherRestOfLine(fileSystem_, file, line);
  return line;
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
  WriteLine(file, line);
}

void TextFiles::WriteLineInBlocks(TextFile& file, std::string_view line) {
  ++file.counts.linesWritten;
  file.counts.bytesHanded += line.size() + sizeof kLineEnd;
  Put(file, line.data(), line.size());
  Put(file, kLineEnd, sizeof kLineEnd);
}

void TextFiles::Close(int fileNumber) {
  TextFile* const file = Find(fileNumber);
  if (file == nullptr) return;
  std::optional<ErrorCode> code;
  std::optional<FailureDetail> detail;
  if (file->fileMode == FileMode::kWriting) code = WriteOut(*file, file->bufferCount);
  if (code) detail = WithHostNote(DetailOf(*file), fileSystem_);
  // Taken before the closing, which ends the file's record; the host's note
  // of a refused closing is added after it.
  FailureDetail ofFile = code ? FailureDetail() : DetailOf(*file);
  const FileFailure closing = CloseOpen(fileNumber);
  if (!code && closing != FileFailure::kNone) {
    code = RunErrorCodeFor(FileOperation::kClose, closing);
    detail = WithHostNote(std::move(ofFile), fileSystem_);
  }
  if (code) RaiseRunError(*code, std::move(*detail));
}

FileFailure TextFiles::CloseOpen(int fileNumber) {
  // The number is free whatever the outcome, the host having given the
  // handle up, and before a note is kept, which could run out of memory.
  const std::unique_ptr<FileRecord> record = std::move(open_[static_cast<std::size_t>(fileNumber)]);
  const FileFailure closing = fileSystem_.Close(record->file.handle);
  if (record->file.fileMode == FileMode::kWriting) table_->closedWrites.push_back(WrittenNoteOf(*record));
  if (record->file.counts.lineFeeds != 0) table_->closedNotes.push_back(LineFeedNoteOf(*record));
  return closing;
}

void TextFiles::CloseAll() {
  for (int fileNumber = kLowestFileNumber; fileNumber <= kHighestFileNumber; ++fileNumber) Close(fileNumber);
}

bool TextFiles::IsOpen(int fileNumber) const { return Find(fileNumber) != nullptr; }

ItemSeparator TextFiles::LastSeparator(int fileNumber) const {
  const TextFile* const file = Find(fileNumber);
  return file != nullptr && file->fileMode == FileMode::kReading ? file->lastSeparator : ItemSeparator::kOther;
}

std::string_view TextFiles::Unread(int fileNumber) const {
  const TextFile* const file = Find(fileNumber);
  if (file == nullptr || file->fileMode != FileMode::kReading || file->dataEnded) return {};
  const std::string_view rest(file->ioBuffer.data() + file->bufferPosition, file->bufferCount - file->bufferPosition);
  return rest.substr(0, rest.find('\x1A'));
}

std::vector<LineFeedNote> TextFiles::LineFeedNotes() const {
  std::vector<LineFeedNote> notes = table_->closedNotes;
  for (const std::unique_ptr<FileRecord>& record : open_) {
    if (record && record->file.counts.lineFeeds != 0) notes.push_back(LineFeedNoteOf(*record));
  }
  std::sort(notes.begin(), notes.end(),
            [](const LineFeedNote& a, const LineFeedNote& b) { return a.opening < b.opening; });
  return notes;
}

std::vector<WrittenNote> TextFiles::WrittenNotes() const {
  std::vector<WrittenNote> notes = table_->closedWrites;
  for (const std::unique_ptr<FileRecord>& record : open_) {
    if (record && record->file.fileMode == FileMode::kWriting) notes.push_back(WrittenNoteOf(*record));
  }
  return notes;
}

WrittenNote TextFiles::WrittenNoteOf(const FileRecord& record) {
  const TextFile& file = record.file;
  return {file.fileName,    file.counts.linesWritten, file.counts.bytesHanded, file.counts.bytesReached,
          !file.cutPending, record.unlockedReason};
}

LineFeedNote TextFiles::LineFeedNoteOf(const FileRecord& record) {
  const TextFile& file = record.file;
  return {file.fileName, record.opening, file.counts.lineFeeds, file.counts.firstLineFeedItem};
}

FailureDetail TextFiles::OpeningDetail(std::string_view path, int fileNumber, std::string_view fileName) {
  FailureDetail detail;
  detail.fileNumber = fileNumber;
  detail.fileName = fileName;
  detail.typed = path;
  return detail;
}

std::string TextFiles::CheckOpening(std::string_view path, int fileNumber) const {
  if (path.empty()) {
    FailureDetail detail = OpeningDetail(path, fileNumber, {});
    detail.cause = "the path is empty";
    RaiseRunError(ErrorCode::kBadFileNameOrNumber, std::move(detail));
  }
  // CanonicalForm refuses a wildcard too, on the path as it was typed.
  std::string fileName = CanonicalForm(path, fileSystem_);
  if (fileNumber == -1) RaiseRunError(ErrorCode::kIllegalFunctionCall);
  if (fileNumber < kLowestFileNumber || fileNumber > kHighestFileNumber) RaiseRunError(ErrorCode::kBadFileNameOrNumber);
  if (IsOpen(fileNumber)) RaiseRunError(ErrorCode::kFileAlreadyOpen);
  return fileName;
}

void TextFiles::GuardAgainst(const platform::FileIdentity& identity, std::string stream) {
  table_->guarded.emplace_back(identity, std::move(stream));
}

void TextFiles::NoteRunFile(std::string_view path) {
  if (path.empty()) return;
  std::string fileName;
  try {
    fileName = CanonicalForm(path, fileSystem_);
  } catch (const RunError&) {
    // No file name: nothing can be reached by it, and its own opening will
    // report why. This only asks; the run goes on as it would.
    return;
  }
  RecordRunFile(path, fileName, std::nullopt);
}

std::optional<std::string> TextFiles::RunFileWithIdentity(const platform::FileIdentity& identity) {
  for (const Table::RunFile& file : table_->runFiles) {
    const std::optional<platform::FileIdentity> its =
        file.identity ? file.identity : fileSystem_.IdentityAt(file.fileName);
    if (its == identity) return file.path;
  }
  return std::nullopt;
}

void TextFiles::RecordRunFile(std::string_view path, const std::string& fileName,
                              std::optional<platform::FileIdentity> identity) {
  for (Table::RunFile& file : table_->runFiles) {
    if (file.fileName != fileName) continue;
    if (identity) file.identity = identity;
    return;
  }
  table_->runFiles.push_back({fileName, std::string(path), identity});
}

// A shell that aimed a standard stream at a file of the run (>DIR.SAV,
// >>UPLOADS.LST, 2>BRNDL.CFG) would have the screen's text or the report
// written into it, from offset 0 or at its end: the opening is refused, as a
// list reached as DIR.SAV by another name is.
void TextFiles::RefuseGuarded(std::optional<platform::FileIdentity> identity,
                              std::optional<platform::FileHandle> opened, std::string_view path, int fileNumber,
                              const std::string& fileName) {
  if (!identity) return;
  for (const auto& [guarded, stream] : table_->guarded) {
    if (guarded != *identity) continue;
    if (opened) fileSystem_.Close(*opened);
    FailureDetail detail = OpeningDetail(path, fileNumber, fileName);
    detail.cause = "it is the file that " + stream + " writes into";
    detail.standardStream = stream;
    RaiseRunError(ErrorCode::kFileAlreadyOpen, std::move(detail));
  }
}

// BRNDL.CFG is closed by the time DIR.SAV is opened, but DIR.SAV as a link to
// it would have the settings overwritten by the list.
void TextFiles::RefuseEarlierRunFile(const platform::FileIdentity& identity, platform::FileHandle opened,
                                     std::string_view path, int fileNumber, const std::string& fileName) {
  for (const Table::RunFile& file : table_->runFiles) {
    if (file.fileName == fileName || file.identity != identity) continue;
    fileSystem_.Close(opened);
    FailureDetail detail = OpeningDetail(path, fileNumber, fileName);
    detail.cause = "it is " + Printable(file.path) + ", read earlier in this run, reached by another name (a link)";
    detail.hint = "make " + Printable(path) + " a file of its own, not a link to " + Printable(file.path);
    RaiseRunError(ErrorCode::kFileAlreadyOpen, std::move(detail));
  }
}

bool TextFiles::IsOpenByIdentity(const platform::FileIdentity& identity) const {
  return std::any_of(open_.begin(), open_.end(), [&identity](const std::unique_ptr<FileRecord>& record) {
    return record && record->file.identity == identity;
  });
}

TextFiles::FileRecord& TextFiles::Enter(int fileNumber, FileMode mode, std::string fileName,
                                        platform::FileHandle handle, std::optional<platform::FileIdentity> identity) {
  std::unique_ptr<FileRecord>& slot = open_[static_cast<std::size_t>(fileNumber)];
  slot = std::make_unique<FileRecord>();
  slot->opening = table_->openings++;
  TextFile& file = slot->file;
  file.fileNumber = fileNumber;
  file.fileMode = mode;
  file.fileName = std::move(fileName);
  file.handle = handle;
  file.identity = identity;
  return *slot;
}

TextFile& TextFiles::OpenFile(int fileNumber) {
  TextFile* const file = Find(fileNumber);
  if (file == nullptr) RaiseRunError(ErrorCode::kBadFileNameOrNumber);
  return *file;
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
  FailureDetail detail = WithHostNote(DetailOf(file), fileSystem_);
  if (*code == ErrorCode::kDiskFull) {
    // A full disk ends the file: it is closed with what did reach it, and its
    // number is free before the failure is raised.
    CloseOpen(file.fileNumber);
  }
  RaiseRunError(*code, std::move(detail));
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
  file.counts.bytesReached += moved;
  // What did reach the file leaves the buffer, so that it is not written twice.
  if (moved != file.bufferCount) {
    std::memmove(file.ioBuffer.data(), file.ioBuffer.data() + moved, file.bufferCount - moved);
  }
  file.bufferCount -= moved;
  if (moved == count) return std::nullopt;
  return RunErrorCodeFor(FileOperation::kWriteBlock, written.failure);
}

}  // namespace bw
