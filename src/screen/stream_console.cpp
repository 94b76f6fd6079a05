#include "screen/stream_console.h"

#include <cstring>

namespace bw {

StreamConsole::StatusField::StatusField(std::string_view blanks, std::string_view text) : blanks_(blanks), text_(text) {
  const bool plain = PlainRun(blanks, 0) == blanks.size() && PlainRun(text, 0) == text.size();
  printed_ = blanks.size() + 2 + text.size() + 2;
  // The fast path copies kBlockSize - 2 bytes from the block, the first CR LF
  // with them when it is needed, and counts those it needs: they must all lie
  // in what it copies.
  inBlock_ = plain && 2 + printed_ <= kBlockSize - 2;
  if (inBlock_) {
    char* at = block_;
    for (const std::string_view piece :
         {std::string_view(kLineEnd, 2), blanks, std::string_view(kLineEnd, 2), text, std::string_view(kLineEnd, 2)}) {
      std::memcpy(at, piece.data(), piece.size());
      at += piece.size();
    }
  }
}

StreamConsole::LineBlanks::LineBlanks(std::string_view blanks) : blanks_(blanks) {
  fullRow_ = PlainRun(blanks, 0) == blanks.size() && blanks.size() == static_cast<std::size_t>(CellGrid::kColumns);
  if (fullRow_) {
    std::memcpy(block_, blanks.data(), blanks.size());
    std::memcpy(block_ + blanks.size(), kLineEnd, 2);
  }
}

void StreamConsole::ClearScreen() {
  used_ = true;
  row_ = 1;
  column_ = 1;
}

// The fit rule, then the bytes unchanged but 0x0A and 0x0D, each sent as
// CR LF, with the output column following every byte. (A copy of a plain
// text straight into the sink's room was tried: it saved no instruction a
// line, as the fields, which are most of the prints, have their own paths.)
void StreamConsole::PrintText(std::string_view text, bool endLine) {
  used_ = true;
  if (LineEndFirst(outputColumn_, text.size()) != 0) LineEnd();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A run without control bytes only moves the output column.
    const std::size_t run = PlainRun(text, i);
    outputColumn_ += static_cast<std::int64_t>(run);
    i += run;
    if (i == text.size()) break;
    switch (text[i]) {
      case '\n':
      case '\r':
        if (i > start) out_.Put(text.data() + start, i - start);
        out_.Put(kLineEnd, 2);
        start = i + 1;
        outputColumn_ = 1;
        break;
      case '\t':
        outputColumn_ = NextTabStop(outputColumn_);
        break;
      case '\v':
      case '\f':
        outputColumn_ = 1;
        break;
      default:
        ++outputColumn_;
        break;
    }
  }
  if (text.size() > start) out_.Put(text.data() + start, text.size() - start);
  if (endLine) LineEnd();
}

void StreamConsole::LineEnd() {
  out_.Put(kLineEnd, 2);
  outputColumn_ = 1;
}

void StreamConsole::NoteBypassed(std::string_view bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') {
      column_ = 1;
      row_ = row_ + 1 < kRegionBottom ? row_ + 1 : kRegionBottom;
    }
  }
}

}  // namespace bw
