#include "screen/console.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/run_error.h"

namespace bw {
namespace {

constexpr int kTabWidth = 8;
constexpr char kBlanks[kTabWidth + 1] = "        ";
constexpr char kLineEnd[] = "\r\n";

bool IsControl(char byte) { return static_cast<unsigned char>(byte) < 0x20; }

// Marks the top bit of each byte of `word` that lies below 0x20, and maybe of
// bytes above the lowest such one: subtracting 0x20 from every byte borrows
// out of a byte whose top bit was clear exactly when it was below 0x20. The
// lowest mark is exact, as no borrow comes from the plain bytes beneath it.
constexpr std::uint64_t ControlBytesIn(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  return (word - kOnes * 0x20) & ~word & (kOnes * 0x80);
}

// The offset in `word`, read from `bytes`, of its first control byte, or 8.
std::size_t FirstControlIn(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const std::uint64_t marks = ControlBytesIn(word);
  if (marks == 0) return sizeof word;
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  std::size_t offset = 0;
  while (!IsControl(bytes[offset])) ++offset;
  return offset;
}

// How many bytes from `from` on are no control bytes, looked at eight at a time.
std::size_t PlainRun(std::string_view text, std::size_t from) {
  constexpr std::size_t kStep = sizeof(std::uint64_t);
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  if (size - from < kStep) {
    std::size_t end = from;
    while (end < size && !IsControl(bytes[end])) ++end;
    return end - from;
  }
  std::size_t at = from;
  for (;;) {
    const std::size_t offset = FirstControlIn(bytes + at);
    if (offset != kStep) return at + offset - from;
    at += kStep;
    if (size - at < kStep) break;
  }
  if (at == size) return size - from;
  // The last, shorter step takes the text's last eight bytes; those before
  // `at` are known to be plain.
  const std::size_t last = size - kStep;
  const std::size_t offset = FirstControlIn(bytes + last);
  return (offset == kStep ? size : last + offset) - from;
}

}  // namespace

Console::Console(platform::Display& display, platform::ByteSink& standardOutput, bool standardOutputIsConsole)
    : display_(display),
      standardOutput_(standardOutput),
      toDisplay_(standardOutputIsConsole),
      rows_(std::max(1, display.Rows())),
      columns_(std::max(1, display.Columns())),
      regionBottom_(std::max(1, rows_ - 1)) {
  const platform::CellPosition start = display.StartCursor();
  row_ = std::clamp(start.row, 1, rows_);
  column_ = std::clamp(start.column, 1, columns_);
  // A cursor found on the row kept apart starts at the bottom of the
  // scrolling region instead, which makes room for it once the Console is used.
  if (row_ > regionBottom_) {
    row_ = regionBottom_;
    scrollAtFirstUse_ = true;
  }
}

void Console::Begin() {
  if (used_) return;
  used_ = true;
  display_.HideCursor();
  if (scrollAtFirstUse_) ScrollUp();
}

void Console::ClearScreen() {
  Begin();
  Clear();
}

void Console::MoveCursor(int row, int column) {
  Begin();
  if (row < 1 || row > rows_ || column < 1 || column > columns_) RaiseRunError(ErrorCode::kIllegalFunctionCall);
  row_ = row;
  column_ = column;
}

void Console::PrintText(std::string_view text, bool endLine) {
  Begin();
  if (toDisplay_) {
    PrintOnDisplay(text, endLine);
  } else {
    PrintToOutput(text, endLine);
  }
}

void Console::PrintNumber(float value) {
  std::string text = NumberText(value);
  text.push_back(' ');
  PrintText(text, false);
}

bool Console::Used() const { return used_; }

void Console::PrepareForBypass() {
  if (!toDisplay_) {
    standardOutput_.Flush();
  } else if (used_) {
    // Untouched, the display stays exactly as the program found it.
    display_.Detach(ShownCursor());
  }
}

void Console::NoteBypassLineEnd() {
  column_ = 1;
  row_ = std::min(row_ + 1, regionBottom_);
}

void Console::EndConsole() {
  standardOutput_.Flush();
  if (!used_) return;
  display_.Flush();
  display_.ShowCursor(ShownCursor());
}

void Console::PrintOnDisplay(std::string_view text, bool endLine) {
  const auto left = static_cast<std::size_t>(columns_ - (column_ - 1));
  if (text.size() > left && column_ != 1) NewLine();
  // Runs of plain bytes go into the cells a row at a time; control bytes act
  // one by one. A text that fits and holds no control byte is one write.
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsControl(text[i])) {
      PutControl(static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    const std::size_t run = PlainRun(text, i);
    PutPlain(text.data() + i, run);
    i += run;
  }
  if (endLine) NewLine();
}

void Console::PutPlain(const char* bytes, std::size_t count) {
  while (count > 0) {
    if (column_ > columns_) NewLine();
    const std::size_t part = std::min(count, static_cast<std::size_t>(columns_ - column_ + 1));
    display_.WriteCells(row_, column_, bytes, part);
    column_ += static_cast<int>(part);
    bytes += part;
    count -= part;
  }
}

void Console::PutControl(unsigned char byte) {
  switch (byte) {
    case 0x07:
      display_.Bell();
      break;
    case 0x09: {
      // Blanks to the next tab stop or the end of the row, at least one; a
      // full row wraps first.
      if (column_ > columns_) NewLine();
      const int nextStop = ((column_ - 1) / kTabWidth + 1) * kTabWidth + 1;
      const int stop = std::min(nextStop, columns_ + 1);
      PutPlain(kBlanks, static_cast<std::size_t>(stop - column_));
      break;
    }
    case 0x0A:
    case 0x0D:
      NewLine();
      break;
    case 0x0B:
      row_ = 1;
      column_ = 1;
      break;
    case 0x0C:
      Clear();
      break;
    case 0x1C:  // right
      if (column_ < columns_) {
        ++column_;
      } else if (row_ < regionBottom_) {
        ++row_;
        column_ = 1;
      }
      break;
    case 0x1D:  // left
      if (column_ > 1) {
        --column_;
      } else if (row_ >= 2 && row_ <= regionBottom_) {
        --row_;
        column_ = columns_;
      }
      break;
    case 0x1E:  // up
      if (row_ >= 2 && row_ <= regionBottom_) --row_;
      break;
    case 0x1F:  // down
      if (row_ < regionBottom_) ++row_;
      break;
    default: {
      // Shown as the display's own character for that code.
      const char shown = static_cast<char>(byte);
      PutPlain(&shown, 1);
      break;
    }
  }
}

void Console::NewLine() {
  column_ = 1;
  if (row_ > regionBottom_) row_ = regionBottom_;
  if (row_ == regionBottom_) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void Console::ScrollUp() { display_.ScrollUp(1, regionBottom_); }

void Console::Clear() {
  display_.ClearRows(1, rows_);
  row_ = 1;
  column_ = 1;
}

void Console::PrintToOutput(std::string_view text, bool endLine) {
  if (static_cast<std::int64_t>(text.size()) > columns_ - (outputColumn_ - 1) && outputColumn_ != 1) OutputLineEnd();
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
        if (i > start) standardOutput_.Write(text.data() + start, i - start);
        standardOutput_.Write(kLineEnd, 2);
        start = i + 1;
        outputColumn_ = 1;
        break;
      case '\t':
        outputColumn_ = ((outputColumn_ - 1) / kTabWidth + 1) * kTabWidth + 1;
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
  if (text.size() > start) standardOutput_.Write(text.data() + start, text.size() - start);
  if (endLine) OutputLineEnd();
}

void Console::OutputLineEnd() {
  standardOutput_.Write(kLineEnd, 2);
  outputColumn_ = 1;
}

platform::CellPosition Console::ShownCursor() const { return {row_, std::min(column_, columns_)}; }

}  // namespace bw
