#include "screen/console.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/run_error.h"
#include "screen/plain_copy.h"

namespace bw {
namespace {

constexpr int kTabWidth = 8;
constexpr char kBlanks[kTabWidth + 1] = "        ";
constexpr char kLineEnd[] = "\r\n";

// Two digits at a time for the numbers of the fields.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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
  toOutput_ = !toDisplay_;
  toHeld_ = toDisplay_;
  display_.HideCursor();
  if (scrollAtFirstUse_) ScrollUp();
}

void Console::ClearScreen() {
  Begin();
  Clear();
}

void Console::PrintNumber(float value) {
  // A small whole number is plain. On the display, where it fits on the
  // cursor's row, it is held as PrintOnDisplay would hold it, in a slot of
  // its own: a count printed at its place again and again, between texts
  // printed elsewhere. On standard output it is put as PrintToOutput would,
  // behind a CR LF when it does not fit.
  if (toHeld_ || toOutput_) {
    const NumberCell* const cell = TabledNumber(value);
    const char* const text = cell != nullptr ? cell->text : countText_;
    const std::size_t size = cell != nullptr ? cell->size : CountText(value);
    if (size != 0 && toHeld_ && size <= static_cast<std::size_t>(columns_ - (column_ - 1))) {
      HoldCells(kCountSlot, row_, column_, std::string_view(text, size), {});
      PaceHeldCells();
      column_ += static_cast<int>(size);
      return;
    }
    if (size != 0 && toOutput_) {
      const bool endFirst = static_cast<std::int64_t>(size) > columns_ - (outputColumn_ - 1) && outputColumn_ != 1;
      if (char* at = standardOutput_.Room(size + 2)) {
        if (endFirst) {
          std::memcpy(at, kLineEnd, 2);
          at += 2;
        }
        CopyBytes(at, text, size);
        standardOutput_.Commit(at + size);
        outputColumn_ = (endFirst ? 1 : outputColumn_) + static_cast<std::int64_t>(size);
        return;
      }
    }
  }
  PrintNumberInGeneral(value);
}

std::size_t Console::CountText(float value) {
  // The text of a whole number below 10,000,000 is the sign's blank, the
  // digits and a blank; one more than a positive number steps its last digit
  // on, carrying over the nines, and a carry out of the first digit makes
  // the number one digit longer.
  if (countSize_ != 0 && countValue_ > 0.0f && value == countValue_ + 1.0f && value < 10000000.0f) {
    char* digit = countText_ + countSize_ - 2;
    while (*digit == '9') *digit-- = '0';
    if (*digit == ' ') {
      countText_[1] = '1';
      countText_[countSize_ - 1] = '0';
      countText_[countSize_] = ' ';
      ++countSize_;
    } else {
      ++*digit;
    }
    countValue_ = value;
    return countSize_;
  }
  // Equal values give equal texts; a NaN never equals.
  if (countSize_ == 0 || value != countValue_) {
    countSize_ = SmallWholeNumberText(value, countText_);
    countValue_ = value;
  }
  return countSize_;
}

std::size_t Console::TabbedLineCells(char* cells, std::string_view line, std::size_t width) const {
  if (width > static_cast<std::size_t>(columns_)) return kDoesNotFit;
  std::size_t column = 0;  // the cells covered so far
  for (const char byte : line) {
    if (byte == '\t') {
      // Blanks to the next tab stop, at least one; a full row would wrap first.
      constexpr auto kStops = static_cast<std::size_t>(kTabWidth);
      const std::size_t stop = (column / kStops + 1) * kStops;
      if (stop > width) return kDoesNotFit;
      std::memset(cells + column, ' ', stop - column);
      column = stop;
    } else {
      if (IsControl(byte) || column == width) return kDoesNotFit;
      cells[column++] = byte;
    }
  }
  return column;
}

void Console::PrintNumberInGeneral(float value) {
  char small[16] = {};
  if (const std::size_t size = SmallWholeNumberText(value, small)) {
    PrintText(std::string_view(small, size), false);
    return;
  }
  std::string text = NumberText(value);
  text.push_back(' ');
  PrintText(text, false);
}

PreparedField::PreparedField(std::string_view blanks, std::string_view text)
    : blanks_(blanks), text_(text), plain_(PlainRun(blanks, 0) == blanks.size() && PlainRun(text, 0) == text.size()) {
  printed_.append(blanks).append(kLineEnd, 2).append(text).append(kLineEnd, 2);
  if (text.size() <= blanks.size()) cells_.append(text).append(blanks.substr(text.size()));
  cellsReady_ = plain_ && !cells_.empty() && cells_.size() == blanks.size();
  blanksInBlock_ = blanks.size() + 2 <= kWideBlockSize;
  if (blanksInBlock_) {
    std::memcpy(blanksBlock_, kLineEnd, 2);
    std::memcpy(blanksBlock_ + 2, blanks.data(), blanks.size());
    std::memcpy(rowBlock_, blanks.data(), blanks.size());
    std::memcpy(rowBlock_ + blanks.size(), kLineEnd, 2);
    rowReady_ = plain_;
  }
  inBlock_ = plain_ && printed_.size() + 2 <= kBlockSize;
  if (inBlock_) {
    std::memcpy(block_, kLineEnd, 2);
    std::memcpy(block_ + 2, printed_.data(), printed_.size());
  }
}

void Console::PrintFieldInGeneral(int row, int column, const PreparedField& field) {
  if (!used_) Begin();
  if (field.plain_) {
    if (!toDisplay_) {
      // The blanks may need an end of line first; after them the output
      // column is 1, where the text always fits.
      const bool endFirst =
          static_cast<std::int64_t>(field.blanks_.size()) > columns_ - (outputColumn_ - 1) && outputColumn_ != 1;
      const std::size_t size = field.printed_.size() + (endFirst ? 2 : 0);
      // Only when all of it fits into the buffer is one copy the same as the
      // separate writes: none of them would send the buffer. What the block
      // holds beyond them lands in the free part and is not committed.
      if (char* at = field.inBlock_ ? standardOutput_.Room(PreparedField::kBlockSize) : nullptr) {
        const char* const from = endFirst ? field.block_ : field.block_ + 2;
        std::memcpy(at, from, PreparedField::kBlockSize - 2);
        standardOutput_.Commit(at + size);
        outputColumn_ = 1;
        row_ = row;
        column_ = column;
        return;
      }
      if (char* at = standardOutput_.Room(size)) {
        if (endFirst) {
          std::memcpy(at, kLineEnd, 2);
          at += 2;
        }
        std::memcpy(at, field.printed_.data(), field.printed_.size());
        standardOutput_.Commit(at + field.printed_.size());
        outputColumn_ = 1;
        row_ = row;
        column_ = column;
        return;
      }
    } else if (PrintFieldOnDisplay(row, column, field)) {
      return;
    }
  }
  MoveCursor(row, column);
  PrintText(field.blanks_, true);
  MoveCursor(row, column);
  PrintText(field.text_, true);
}

void Console::PrintLineFieldInGeneral(int lineRow, const PreparedField& blankField, int numberRow, int numberColumn,
                                      float number, std::string_view line) {
  const std::string_view blanks = blankField.blanks_;
  if (!used_) Begin();
  // A length from 0 to 1023 has its text in the table; another keeps the
  // text of the last one, as the same length comes again and again. Equal
  // values give equal texts (0 and -0 both " 0 "); a NaN never equals.
  const NumberCell* const cell = TabledNumber(number);
  if (cell == nullptr && (lastLineNumberSize_ == 0 || number != lastLineNumber_)) {
    lastLineNumberSize_ = SmallWholeNumberText(number, lastLineNumberText_);
    lastLineNumber_ = number;
  }
  const char* const small = cell != nullptr ? cell->text : lastLineNumberText_;
  const std::size_t numberSize = cell != nullptr ? cell->size : lastLineNumberSize_;
  if (numberSize != 0) {
    if (!toDisplay_) {
      if (PrintLineFieldToOutput(blankField, small, numberSize, line)) {
        row_ = lineRow;
        column_ = 1;
        return;
      }
    } else if (PrintLineFieldOnDisplay(lineRow, blankField, numberRow, numberColumn,
                                       std::string_view(small, numberSize), line)) {
      return;
    }
  }
  PrintLineFieldCallByCall(lineRow, blanks, numberRow, numberColumn, number, line);
}

void Console::PrintLineFieldCallByCall(int lineRow, std::string_view blanks, int numberRow, int numberColumn,
                                       float number, std::string_view line) {
  MoveCursor(lineRow, 1);
  PrintText(blanks, false);
  MoveCursor(numberRow, numberColumn);
  PrintNumber(number);
  MoveCursor(lineRow, 1);
  PrintText(line, false);
}

// The three prints of the line field when the blanks are plain: the bytes of
// the blanks and the number go in one step when all of them fit into the
// buffer, and the line with them when it is plain too; a line with control
// bytes then takes the general print.
bool Console::PrintLineFieldToOutput(const PreparedField& blankField, const char* number, std::size_t numberSize,
                                     std::string_view line) {
  const std::string_view blanks = blankField.blanks_;
  if (blanks.empty() || !blankField.plain_) return false;
  std::int64_t column = outputColumn_;
  const bool endBeforeBlanks = static_cast<std::int64_t>(blanks.size()) > columns_ - (column - 1) && column != 1;
  column = (endBeforeBlanks ? 1 : column) + static_cast<std::int64_t>(blanks.size());
  const bool endBeforeNumber = static_cast<std::int64_t>(numberSize) > columns_ - (column - 1) && column != 1;
  column = (endBeforeNumber ? 1 : column) + static_cast<std::int64_t>(numberSize);
  const std::size_t head = blanks.size() + numberSize + (endBeforeBlanks ? 2 : 0) + (endBeforeNumber ? 2 : 0);
  if (blankField.blanksInBlock_) {
    const bool endBeforeLine = static_cast<std::int64_t>(line.size()) > columns_ - (column - 1) && column != 1;
    const std::size_t total = head + line.size() + (endBeforeLine ? 2 : 0);
    // The blocks are copied whole, in copies of fixed size; what they hold
    // beyond the bytes that count lands in the free part of the buffer.
    constexpr std::size_t kSlack = PreparedField::kWideBlockSize + 16;
    if (char* at = standardOutput_.Room(total + kSlack)) {
      std::memcpy(at, endBeforeBlanks ? blankField.blanksBlock_ : blankField.blanksBlock_ + 2,
                  PreparedField::kWideBlockSize - 2);
      char* end = at + blanks.size() + (endBeforeBlanks ? 2 : 0);
      if (endBeforeNumber) {
        std::memcpy(end, kLineEnd, 2);
        end += 2;
      }
      std::memcpy(end, number, 16);
      end += numberSize;
      char* const lineAt = endBeforeLine ? end + 2 : end;
      if (CopyPlain(lineAt, line.data(), line.size())) {
        if (endBeforeLine) std::memcpy(end, kLineEnd, 2);
        standardOutput_.Commit(lineAt + line.size());
        outputColumn_ = (endBeforeLine ? 1 : column) + static_cast<std::int64_t>(line.size());
        return true;
      }
      standardOutput_.Commit(end);
      outputColumn_ = column;
      PrintToOutput(line, false);
      return true;
    }
  }
  char* at = standardOutput_.Room(head);
  if (at == nullptr) return false;
  if (endBeforeBlanks) {
    std::memcpy(at, kLineEnd, 2);
    at += 2;
  }
  std::memcpy(at, blanks.data(), blanks.size());
  at += blanks.size();
  if (endBeforeNumber) {
    std::memcpy(at, kLineEnd, 2);
    at += 2;
  }
  std::memcpy(at, number, numberSize);
  standardOutput_.Commit(at + numberSize);
  outputColumn_ = column;
  PrintToOutput(line, false);
  return true;
}

// The number, then the line and the rest of the blanks as one row, when the
// blanks fit on the line's row, the line is plain and no longer than them, and
// the number fits where it goes on another row: the cells and the cursor of
// the separate prints.
bool Console::PrintLineFieldOnDisplay(int lineRow, const PreparedField& blankField, int numberRow, int numberColumn,
                                      std::string_view number, std::string_view line) {
  const std::string_view blanks = blankField.blanks_;
  if (line.size() > blanks.size())
    return PrintWrappedLineFieldOnDisplay(lineRow, blankField, numberRow, numberColumn, number, line);
  if (numberRow == lineRow || blanks.size() > static_cast<std::size_t>(columns_) ||
      number.size() > static_cast<std::size_t>(columns_ - (numberColumn - 1)) || !blankField.plain_) {
    return false;
  }
  HeldRun& held = held_[kLineSlot];
  if (held.size == blanks.size() && held.row == lineRow && held.column == 1 && !blanks.empty()) {
    // The line goes where the last one is held, copied and checked in one
    // pass. A line with a control byte takes the separate prints, whose
    // blanks cover all that the slot held: what it held is dropped.
    if (!CopyPlain(held.bytes, line.data(), line.size())) {
      held.size = 0;
      return false;
    }
    CopyBytes(held.bytes + line.size(), blanks.data() + line.size(), blanks.size() - line.size());
  } else {
    if (PlainRun(line, 0) != line.size()) return false;
    HoldCells(kLineSlot, lineRow, 1, line, blanks.substr(line.size()));
  }
  HoldCells(kNumberSlot, numberRow, numberColumn, number, {});
  PaceHeldCells();
  row_ = lineRow;
  column_ = 1 + static_cast<int>(line.size());
  return true;
}

// A plain line longer than a row, under blanks as wide as the row: it covers
// them, and the rows it runs on to, each held in a slot of its own, as
// writing it would leave them, so long as it ends above the place where a
// further row would scroll. The cursor is left where the writing leaves it:
// behind the last byte, at column 81 when that fills its row.
bool Console::PrintWrappedLineFieldOnDisplay(int lineRow, const PreparedField& blankField, int numberRow,
                                             int numberColumn, std::string_view number, std::string_view line) {
  const auto width = static_cast<std::size_t>(columns_);
  if (blankField.blanks_.size() != width || !blankField.plain_ || line.size() > kWrappedRows * width ||
      number.size() > static_cast<std::size_t>(columns_ - (numberColumn - 1))) {
    return false;
  }
  const int rows = static_cast<int>((line.size() + width - 1) / width);
  const int lastRow = lineRow + rows - 1;
  if (lastRow > regionBottom_ || (numberRow >= lineRow && numberRow <= lastRow) || PlainRun(line, 0) != line.size()) {
    return false;
  }
  for (int row = 0; row < rows; ++row) {
    const auto slot = static_cast<HeldSlot>(kLineSlot + row);
    HoldCells(slot, lineRow + row, 1, line.substr(static_cast<std::size_t>(row) * width, width), {});
  }
  HoldCells(kNumberSlot, numberRow, numberColumn, number, {});
  PaceHeldCells();
  row_ = lastRow;
  column_ = 1 + static_cast<int>(line.size() - static_cast<std::size_t>(rows - 1) * width);
  return true;
}

// When the blanks fit on the row and their end of line does not scroll, the
// text lands on the same cells: the row gets the text and the rest of the
// blanks as one run.
bool Console::PrintFieldOnDisplay(int row, int column, const PreparedField& field) {
  if (field.cells_.empty() || row >= regionBottom_ ||
      field.blanks_.size() > static_cast<std::size_t>(columns_ - (column - 1))) {
    return false;
  }
  HoldCells(kFieldSlot, row, column, field.cells_, {});
  PaceHeldCells();
  row_ = row + 1;
  column_ = 1;
  return true;
}

// Held runs never overlap, so that the cells show in the end what the writes
// one by one would have left: a run that would overlap another slot's draws
// what is held first. A slot that holds another place draws its own run
// first (no other held run touches those cells). A run at the start of what
// its slot holds writes over it (a shorter one leaves the rest). False when
// the run is too wide to hold, or empty.
bool Console::PlaceHeld(HeldSlot slot, int row, int column, std::size_t size) {
  HeldRun& run = held_[slot];
  if (size == 0 || size > sizeof run.bytes) return false;
  if (run.size != 0 && (run.row != row || run.column != column)) {
    display_.WriteCells(run.row, run.column, run.bytes, run.size);
    run.size = 0;
  }
  bool drawFirst = false;
  const std::int64_t last = column + static_cast<std::int64_t>(size) - 1;
  for (const HeldRun& other : held_) {
    if (&other != &run && other.size != 0 && other.row == row &&
        column <= other.column + static_cast<std::int64_t>(other.size) - 1 && other.column <= last) {
      drawFirst = true;
    }
  }
  if (drawFirst) DrawHeld();
  run.row = row;
  run.column = column;
  run.size = size;
  holding_ = true;
  return true;
}

void Console::WriteNotHeld(int row, int column, std::string_view head, std::string_view tail) {
  DrawHeld();
  if (!head.empty()) display_.WriteCells(row, column, head.data(), head.size());
  if (!tail.empty()) display_.WriteCells(row, column + static_cast<int>(head.size()), tail.data(), tail.size());
}

// The display says whether what is held is wanted now.
void Console::AskHeldCellsPace() {
  switch (ended_ ? platform::Display::Pace::kNow : display_.HeldCellsPace()) {
    case platform::Display::Pace::kLater: {
      // Each ask the display would answer the same way without its clock
      // stands for a few held writes more before the next ask.
      const int leaveOut = std::clamp(display_.HeldAsksToLeaveOut(), 0, kMostAsksToLeaveOut);
      asksLeftOut_ = kAsksLeftOutAfterLater + (kAsksLeftOutAfterLater + 1) * leaveOut;
      return;
    }
    case platform::Display::Pace::kNow:
      DrawHeld();
      return;
    case platform::Display::Pace::kDue:
      DrawHeld();
      display_.Flush();
      return;
  }
}

void Console::DrawHeldCells() {
  holding_ = false;
  for (HeldRun& run : held_) {
    if (run.size == 0) continue;
    display_.WriteCells(run.row, run.column, run.bytes, run.size);
    run.size = 0;
  }
}

bool Console::Used() const { return used_; }

void Console::PrepareForBypass() {
  if (!toDisplay_) {
    standardOutput_.Flush();
  } else if (used_) {
    // Untouched, the display stays exactly as the program found it.
    DrawHeld();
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
  // What is printed after the end is drawn at once: nothing would draw it later.
  ended_ = true;
  asksLeftOut_ = 0;
  DrawHeld();
  display_.Flush();
  display_.ShowCursor(ShownCursor());
}

void Console::PrintOnDisplay(std::string_view text, bool endLine) {
  const auto left = static_cast<std::size_t>(columns_ - (column_ - 1));
  // A plain text that fits on the cursor's row, and whose end of line does
  // not scroll, only sets cells there: it is held like a field (a count
  // printed at its place again and again).
  if (!text.empty() && text.size() <= left && (!endLine || row_ < regionBottom_) && PlainRun(text, 0) == text.size()) {
    HoldCells(kTextSlot, row_, column_, text, {});
    PaceHeldCells();
    if (endLine) {
      ++row_;
      column_ = 1;
    } else {
      column_ += static_cast<int>(text.size());
    }
    return;
  }
  DrawHeld();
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

void Console::ScrollUp() {
  DrawHeld();
  display_.ScrollUp(1, regionBottom_);
}

void Console::Clear() {
  DrawHeld();
  display_.ClearRows(1, rows_);
  row_ = 1;
  column_ = 1;
}

void Console::PrintToOutput(std::string_view text, bool endLine) {
  const bool endFirst = static_cast<std::int64_t>(text.size()) > columns_ - (outputColumn_ - 1) && outputColumn_ != 1;
  // A plain text whose bytes all fit into the buffer: copied and checked in
  // one pass, with its line ends, as the separate writes would put them.
  if (char* at = text.empty() ? nullptr : standardOutput_.Room(text.size() + (endFirst ? 2 : 0) + (endLine ? 2 : 0))) {
    char* const textAt = endFirst ? at + 2 : at;
    if (CopyPlain(textAt, text.data(), text.size())) {
      if (endFirst) std::memcpy(at, kLineEnd, 2);
      char* end = textAt + text.size();
      outputColumn_ = (endFirst ? 1 : outputColumn_) + static_cast<std::int64_t>(text.size());
      if (endLine) {
        std::memcpy(end, kLineEnd, 2);
        end += 2;
        outputColumn_ = 1;
      }
      standardOutput_.Commit(end);
      return;
    }
  }
  if (PlainRun(text, 0) == text.size()) {
    // Without control bytes the text is one write and only moves the column.
    if (static_cast<std::int64_t>(text.size()) > columns_ - (outputColumn_ - 1) && outputColumn_ != 1) {
      OutputLineEnd();
    }
    if (!text.empty()) {
      standardOutput_.Put(text.data(), text.size());
      outputColumn_ += static_cast<std::int64_t>(text.size());
    }
    if (endLine) OutputLineEnd();
    return;
  }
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
        if (i > start) standardOutput_.Put(text.data() + start, i - start);
        standardOutput_.Put(kLineEnd, 2);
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
  if (text.size() > start) standardOutput_.Put(text.data() + start, text.size() - start);
  if (endLine) OutputLineEnd();
}

void Console::OutputLineEnd() {
  standardOutput_.Put(kLineEnd, 2);
  outputColumn_ = 1;
}

platform::CellPosition Console::ShownCursor() const { return {row_, std::min(column_, columns_)}; }

std::size_t SmallWholeNumberText(float value, char* out) {
  const float magnitude = value < 0 ? -value : value;
  if (!(magnitude < 10000000.0f)) return 0;
  const auto whole = static_cast<std::uint32_t>(magnitude);
  if (static_cast<float>(whole) != magnitude) return 0;
  const std::size_t digits =
      1 + (whole >= 10) + (whole >= 100) + (whole >= 1000) + (whole >= 10000) + (whole >= 100000) + (whole >= 1000000);
  // A negative zero is shown as zero, with a blank.
  out[0] = value < 0 ? '-' : ' ';
  out[digits + 1] = ' ';
  // The digits from the right, two a step.
  char* at = out + 1 + digits;
  std::uint32_t rest = whole;
  while (rest >= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (rest >= 10) {
    std::memcpy(at - 2, kDigitPairs + 2 * rest, 2);
  } else {
    at[-1] = static_cast<char>('0' + rest);
  }
  return digits + 2;
}

}  // namespace bw
