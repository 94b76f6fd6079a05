#include "screen/grid_console.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace bw {
namespace {

constexpr char kBlanks[kTabWidth + 1] = "        ";

}  // namespace

GridConsole::StatusField::StatusField(std::string_view blanks, std::string_view text) : blanks_(blanks), text_(text) {
  const bool plain = PlainRun(blanks, 0) == blanks.size() && PlainRun(text, 0) == text.size();
  width_ = blanks.size();
  ready_ = plain && text.size() <= blanks.size() && width_ >= 16 && width_ <= kMostCells;
  if (ready_) {
    std::memcpy(cells_, text.data(), text.size());
    std::memcpy(cells_ + text.size(), blanks.data() + text.size(), width_ - text.size());
  }
}

GridConsole::LineBlanks::LineBlanks(std::string_view blanks)
    : blanks_(blanks),
      fullRow_(blanks.size() == static_cast<std::size_t>(CellGrid::kColumns) && PlainRun(blanks, 0) == blanks.size()) {}

GridConsole::GridConsole(platform::Display& display, FramePacer::Clock clock)
    : display_(display), pacer_(std::move(clock)) {
  const picture::CellPosition start = display.StartCursor();
  row_ = std::clamp(start.row, 1, CellGrid::kRows);
  column_ = std::clamp(start.column, 1, CellGrid::kColumns);
  // A cursor found on the row kept apart starts at the bottom of the
  // scrolling region instead, which makes room for it once the Console is used.
  if (row_ > kRegionBottom) {
    row_ = kRegionBottom;
    scrollAtFirstUse_ = true;
  }
}

void GridConsole::BeginUse() {
  used_ = true;
  // The display as the console finds it at its first operation.
  display_.StartCells(grid_);
  if (scrollAtFirstUse_) ScrollUp();
}

// A read that waits on another program (a pipe with nothing yet) would leave
// the line it waits for unshown until the next frame, which no line brings.
void GridConsole::ShowBeforeWait() {
  if (used_ && !ended_) Present(picture::CursorMode::kHidden);
}

// The shell writes its note of the stop and its prompt where the cursor
// stands, so it is shown below the status screen, as an end leaves it, or on
// the row below the report and the key prompt. A prompt on the terminal's
// last row has no row below it that is not the grid's: the cursor then stays
// behind it. Once continued, the next presentation hides the cursor again.
void GridConsole::ShowBeforeStop() {
  if (!used_ || ended_) return;
  picture::CellPosition below{kRowBelowStatusScreen, 1};
  if (bypassed_) {
    const picture::CellPosition& at = bypassAt_;
    below = at.row < CellGrid::kRows ? picture::CellPosition{at.row + 1, 1}
                                     : picture::CellPosition{at.row, std::min(at.column, CellGrid::kColumns)};
  }
  display_.Present(grid_, below, picture::CursorMode::kShown);
  pacer_.ShownOutOfTurn();
}

void GridConsole::Present(picture::CursorMode mode) {
  display_.Present(grid_, ShownCursor(), mode);
  pacer_.ShownOutOfTurn();
}

void GridConsole::ClearScreen() {
  Begin();
  grid_.Clear();
  row_ = 1;
  column_ = 1;
}

void GridConsole::PrintText(std::string_view text, bool endLine) {
  Begin();
  // A plain text that fits on the cursor's row goes into its cells in one write.
  if (FitsOnRow(column_, text.size()) && PlainRun(text, 0) == text.size()) {
    if (!text.empty()) grid_.Write(row_, column_, text.data(), text.size());
    column_ += static_cast<int>(text.size());
    if (endLine) NewLine();
    return;
  }
  if (LineEndFirst(column_, text.size()) != 0) NewLine();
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

void GridConsole::PrintNumber(float value) {
  Begin();
  // A number's text is plain: where it fits on the row it is one write.
  const PrintedNumber number = PrintedNumberOf(value);
  if (FitsOnRow(column_, number.size)) {
    grid_.Write(row_, column_, number.text, number.size);
    column_ += static_cast<int>(number.size);
    return;
  }
  PrintText(std::string_view(number.text, number.size), false);
}

void GridConsole::PutPlain(const char* bytes, std::size_t count) {
  while (count > 0) {
    if (column_ > CellGrid::kColumns) NewLine();
    const std::size_t part = std::min(count, static_cast<std::size_t>(CellGrid::kColumns - column_ + 1));
    grid_.Write(row_, column_, bytes, part);
    column_ += static_cast<int>(part);
    bytes += part;
    count -= part;
  }
}

void GridConsole::PutControl(unsigned char byte) {
  switch (byte) {
    case 0x07:
      display_.Bell();
      break;
    case 0x09: {
      // Blanks to the next tab stop or the end of the row, at least one; a
      // full row wraps first.
      if (column_ > CellGrid::kColumns) NewLine();
      const int stop = static_cast<int>(std::min<std::int64_t>(NextTabStop(column_), CellGrid::kColumns + 1));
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
      grid_.Clear();
      row_ = 1;
      column_ = 1;
      break;
    case 0x1C:  // right
      if (column_ < CellGrid::kColumns) {
        ++column_;
      } else if (row_ < kRegionBottom) {
        ++row_;
        column_ = 1;
      }
      break;
    case 0x1D:  // left
      if (column_ > 1) {
        --column_;
      } else if (row_ >= 2 && row_ <= kRegionBottom) {
        --row_;
        column_ = CellGrid::kColumns;
      }
      break;
    case 0x1E:  // up
      if (row_ >= 2 && row_ <= kRegionBottom) --row_;
      break;
    case 0x1F:  // down
      if (row_ < kRegionBottom) ++row_;
      break;
    default: {
      // Shown as the display's own character for that code.
      const char shown = static_cast<char>(byte);
      PutPlain(&shown, 1);
      break;
    }
  }
}

void GridConsole::NewLine() {
  column_ = 1;
  if (row_ > kRegionBottom) row_ = kRegionBottom;
  if (row_ == kRegionBottom) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void GridConsole::ScrollUp() { grid_.ScrollUp(1, kRegionBottom); }

void GridConsole::PrepareForBypass() {
  bypassAt_ = ShownCursor();
  bypassed_ = true;
  // Untouched, the display stays exactly as the program found it.
  if (used_) Present(picture::CursorMode::kPlaced);
}

void GridConsole::NoteBypassed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i];
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      column_ = 1;
      row_ = std::min(row_ + 1, kRegionBottom);
      // The terminal takes a new line on its last row by scrolling all of it.
      bypassAt_.column = 1;
      if (bypassAt_.row < CellGrid::kRows) {
        ++bypassAt_.row;
      } else if (used_) {
        grid_.ScrollUp(1, CellGrid::kRows);
      }
      ++i;
    } else if (!IsControl(byte) && bypassAt_.column <= CellGrid::kColumns && used_) {
      // A report never runs past its row.
      grid_.Write(bypassAt_.row, bypassAt_.column, &byte, 1);
      ++bypassAt_.column;
    }
  }
  if (used_) display_.TakeAsShown(grid_);
}

// After the bypass the terminal's cursor stands where its bytes left it, and
// a repaint must leave it there: the key wait's line end follows from there.
void GridConsole::KeepShown() {
  if (!used_) return;
  const picture::CellPosition at =
      bypassed_ ? picture::CellPosition{bypassAt_.row, std::min(bypassAt_.column, CellGrid::kColumns)} : ShownCursor();
  display_.Present(grid_, at, picture::CursorMode::kPlaced);
  pacer_.ShownOutOfTurn();
}

void GridConsole::EndConsole() {
  if (!used_) return;
  ended_ = true;
  Present(picture::CursorMode::kShown);
}

picture::CellPosition GridConsole::ShownCursor() const { return {row_, std::min(column_, CellGrid::kColumns)}; }

}  // namespace bw
