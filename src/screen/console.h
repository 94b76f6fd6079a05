#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/byte_copy.h"
#include "core/run_error.h"
#include "display/display.h"
#include "output/byte_sink.h"
#include "screen/number_cells.h"
#include "screen/plain_copy.h"

namespace bw {

/// A field of fixed texts made ready once for Console::PrintField: its blank
/// filler and the text shown over it, with the bytes each route sends for the
/// two prints.
class PreparedField {
 public:
  PreparedField(std::string_view blanks, std::string_view text);

 private:
  friend class Console;
  std::string blanks_;
  std::string text_;
  /// Neither text holds a byte below 0x20.
  bool plain_;
  /// The redirected route's bytes: the blanks, CR LF, the text, CR LF.
  std::string printed_;
  /// The same bytes, behind a CR LF, in a block of fixed size (when they fit
  /// in it) that is copied whole where the buffer has room for all of it: a
  /// copy of known size is a few moves.
  static constexpr std::size_t kBlockSize = 64;
  char block_[kBlockSize] = {};
  bool inBlock_ = false;
  /// The blanks behind a CR LF, in a wider block of fixed size, for the line field.
  static constexpr std::size_t kWideBlockSize = 96;
  char blanksBlock_[kWideBlockSize] = {};
  bool blanksInBlock_ = false;
  /// The blanks and then a CR LF, in a block of the same size, for the line
  /// field that starts at the beginning of a row.
  char rowBlock_[kWideBlockSize] = {};
  /// The blanks are plain and rowBlock_ holds them.
  bool rowReady_ = false;
  /// The display route's cells: the text, then the rest of the blanks; empty
  /// when the text is longer than the blanks.
  std::string cells_;
  /// The cells are plain and as wide as the blanks.
  bool cellsReady_ = false;
};

/// The text screen the program shows its progress on: a grid of cells with one
/// cursor, or standard output when that is not the console.
/// (Public operations agreed between the screen and the program frame; the
/// screen subsystem owns the implementation and may add private members.)
class Console {
 public:
  /// Takes `display` as it finds it (its content stays; the cursor starts
  /// where the display's stood). When `standardOutputIsConsole` is false the
  /// printed text goes to `standardOutput` instead of the cells, while
  /// clearing and cursor placing still act on `display`. Nothing is drawn or
  /// sent before the first operation.
  Console(platform::Display& display, platform::ByteSink& standardOutput, bool standardOutputIsConsole);

  /// Blanks every cell; cursor to row 1, column 1.
  void ClearScreen();
  /// Cursor to (row, column); outside the screen raises RunError 5.
  void MoveCursor(int row, int column) {
    if (!used_) Begin();
    if (!CanPlace(row, column)) RaiseRunError(ErrorCode::kIllegalFunctionCall);
    row_ = row;
    column_ = column;
  }
  /// Writes `text` at the cursor under the fit rule, then an end of line when `endLine`.
  void PrintText(std::string_view text, bool endLine) {
    if (!used_) Begin();
    if (toDisplay_) {
      PrintOnDisplay(text, endLine);
    } else {
      PrintToOutput(text, endLine);
    }
  }
  /// PrintText of NumberText(value) and one blank, without end of line.
  void PrintNumber(float value);

  /// Whether MoveCursor(row, column) would succeed: then none of the fused
  /// operations below that places the cursor there can fail.
  bool CanPlace(int row, int column) const { return row >= 1 && row <= rows_ && column >= 1 && column <= columns_; }
  /// The same as MoveCursor(row, column), PrintText(blanks, true),
  /// MoveCursor(row, column), PrintText(text, true) with the texts of `field`,
  /// for a place where CanPlace holds: the same bytes, cells and cursor, in
  /// fewer steps where no rule can differ.
  void PrintField(int row, int column, const PreparedField& field) {
    // Standard output with room in its buffer for the whole block: one copy
    // of fixed size, inline, for the field shown twice or more a line.
    if (toOutput_ && field.inBlock_) {
      // Whether the blanks need an end of line first depends on the length
      // of the line before, which varies from line to line: it is worked out
      // as a number, with no branch to guess.
      const std::size_t endFirst =
          static_cast<std::size_t>(outputColumn_ != 1) &
          static_cast<std::size_t>(static_cast<std::int64_t>(field.blanks_.size()) > columns_ - (outputColumn_ - 1));
      if (standardOutput_.HasRoom(PreparedField::kBlockSize)) {
        char* const at = standardOutput_.Next();
        std::memcpy(at, field.block_ + 2 - 2 * endFirst, PreparedField::kBlockSize - 2);
        standardOutput_.Commit(at + field.printed_.size() + 2 * endFirst);
        outputColumn_ = 1;
        row_ = row;
        column_ = column;
        return;
      }
    }
    // The display, where the field's slot holds it at this place already
    // (placed there by a field no narrower, so it fits and does not scroll):
    // the new cells go over the held ones.
    if (toHeld_ && field.cellsReady_) {
      HeldRun& run = held_[kFieldSlot];
      if (run.row == row && run.column == column && field.cells_.size() <= run.size) {
        CopyBytes(run.bytes, field.cells_.data(), field.cells_.size());
        PaceHeldCells();
        row_ = row + 1;
        column_ = 1;
        return;
      }
    }
    PrintFieldInGeneral(row, column, field);
  }
  /// The same as MoveCursor(lineRow, 1), PrintText(blanks, false),
  /// MoveCursor(numberRow, numberColumn), PrintNumber(number),
  /// MoveCursor(lineRow, 1), PrintText(line, false), for places where CanPlace
  /// holds, in fewer steps where no rule can differ.
  /// The blanks are those of `blanks` (a field made with an empty text).
  void PrintLineField(int lineRow, const PreparedField& blanks, int numberRow, int numberColumn, float number,
                      std::string_view line) {
    if (!PrintLineFieldAtRowStart(lineRow, blanks, number, line)) {
      PrintLineFieldInGeneral(lineRow, blanks, numberRow, numberColumn, number, line);
    }
  }
  /// PrintLineField on the display, for a length from 0 to 1023 and a plain
  /// line that fit where they go: their cells are held back while no frame
  /// is due. False, with nothing done, anywhere else.
  bool HoldLineField(int lineRow, const PreparedField& blanks, int numberRow, int numberColumn, float number,
                     std::string_view line) {
    if (!toHeld_) return false;
    const NumberCell* const cell = TabledNumber(number);
    return cell != nullptr && PrintLineFieldOnDisplay(lineRow, blanks, numberRow, numberColumn,
                                                      std::string_view(cell->text, cell->size), line);
  }
  /// HoldLineField where the slots of the line and of its length hold them
  /// at these places already (placed there by a field as wide, with a length
  /// no shorter): a line that fits goes over the held row, the length over
  /// the held number, without a call; so does a line whose only control
  /// bytes are tabs, where they keep it on the row. False elsewhere, with
  /// nothing done but the line's slot dropped when the line is no such line.
  bool HoldLineFieldInPlace(int lineRow, const PreparedField& blanks, int numberRow, int numberColumn, float number,
                            std::string_view line) {
    if (!toHeld_ || !blanks.rowReady_ || line.size() > blanks.blanks_.size()) return false;
    HeldRun& lineRun = held_[kLineSlot];
    HeldRun& numberRun = held_[kNumberSlot];
    if (lineRun.row != lineRow || lineRun.column != 1 || lineRun.size != blanks.blanks_.size() ||
        numberRun.row != numberRow || numberRun.column != numberColumn) {
      return false;
    }
    const NumberCell* const cell = LengthCell(number, line.size());
    if (cell == nullptr || cell->size > numberRun.size) return false;
    // The whole row of blanks in fixed steps, then the line over them. A
    // control byte leaves the slot dropped: the separate prints that take
    // the line then cover the whole row with their blanks.
    CopyBlock<PreparedField::kWideBlockSize>(lineRun.bytes, blanks.rowBlock_);
    std::size_t lineEnd = line.size();
    if (!CopyPlain(lineRun.bytes, line.data(), line.size())) {
      // A tab is blanks to the next tab stop: a line whose only control
      // bytes are tabs and that still fits goes over the held row as well.
      lineEnd = TabbedLineCells(lineRun.bytes, line, blanks.blanks_.size());
      if (lineEnd == kDoesNotFit) {
        lineRun.size = 0;
        return false;
      }
    }
    // The number's 3 to 8 bytes as two moves that overlap (CopyBytes would
    // first ask which size class they are in); what the slot holds beyond
    // them stays, as writing a shorter number over it leaves it.
    if (cell->size >= 4) {
      CopyPair<4>(numberRun.bytes, cell->text, cell->size);
    } else {
      CopyPair<2>(numberRun.bytes, cell->text, cell->size);
    }
    PaceHeldCells();
    row_ = lineRow;
    column_ = 1 + static_cast<int>(lineEnd);
    return true;
  }
  /// PrintLineField where it takes no call: on standard output at the start
  /// of a row (behind a status field), blanks as wide as a row, a short
  /// length and a plain line. The blanks, the CR LF that the number needs
  /// behind a full row, the number, and the line (behind a CR LF when it does
  /// not fit) are put in one go. False, with nothing done, anywhere else: a
  /// control byte in the line leaves what was put uncounted.
  bool PrintLineFieldAtRowStart(int lineRow, const PreparedField& blanks, float number, std::string_view line) {
    if (!toOutput_ || outputColumn_ != 1 || !blanks.rowReady_ ||
        static_cast<std::int64_t>(blanks.blanks_.size()) != columns_) {
      return false;
    }
    const NumberCell* const cell = LengthCell(number, line.size());
    if (cell == nullptr) return false;
    const std::size_t size = cell->size;
    // Whether the line goes behind a CR LF, as a number with no branch to
    // guess: the CR LF is put behind the number in any case, and a line that
    // fits behind the number covers it.
    const std::size_t endBeforeLine =
        static_cast<std::size_t>(static_cast<std::int64_t>(line.size()) > columns_ - static_cast<std::int64_t>(size));
    if (!standardOutput_.HasRoom(PreparedField::kWideBlockSize + sizeof cell->text + 2 + line.size())) return false;
    char* const at = standardOutput_.Next();
    CopyBlock<PreparedField::kWideBlockSize>(at, blanks.rowBlock_);
    char* const numberAt = at + blanks.blanks_.size() + 2;
    std::memcpy(numberAt, cell->text, sizeof cell->text);
    char* const numberEnd = numberAt + size;
    std::memcpy(numberEnd, "\r\n", 2);
    char* const lineAt = numberEnd + 2 * endBeforeLine;
    if (!CopyPlain(lineAt, line.data(), line.size())) return false;
    standardOutput_.Commit(lineAt + line.size());
    outputColumn_ = 1 + static_cast<std::int64_t>(size * (1 - endBeforeLine) + line.size());
    row_ = lineRow;
    column_ = 1;
    return true;
  }

  /// Where the next byte goes: row 1 to the last row, column 1 to one past
  /// the last column (a full row whose move to the next has not happened).
  platform::CellPosition Cursor() const { return {row_, column_}; }
  /// True once any operation above has run.
  bool Used() const;
  /// Before the fatal report bypasses the Console: whatever it holds is sent
  /// (the pending frame, or buffered standard output), the terminal's cursor is
  /// placed at the Console's, and from then on no cell is redrawn.
  void PrepareForBypass();
  /// After each CR LF that bypassed the Console: its cursor to column 1 of the
  /// next row, never below the last row but one, without drawing.
  void NoteBypassLineEnd();
  /// At program end, if Used(): shows the display's cursor again at the Console's cursor.
  void EndConsole();

 private:
  void Begin();
  void PrintOnDisplay(std::string_view text, bool endLine);
  void PrintToOutput(std::string_view text, bool endLine);
  void PrintFieldInGeneral(int row, int column, const PreparedField& field);
  void PrintLineFieldInGeneral(int lineRow, const PreparedField& blanks, int numberRow, int numberColumn, float number,
                               std::string_view line);
  void PrintNumberInGeneral(float value);
  static constexpr std::size_t kDoesNotFit = static_cast<std::size_t>(-1);
  /// The cells that `line`, printed from column 1 of a row, leaves in its
  /// first `width` cells (at most the row's), its tabs turned into blanks to
  /// the next tab stop as a print turns them, written to `cells`; gives the
  /// count of cells it covers, or kDoesNotFit where a control byte other
  /// than a tab comes or the line would reach past `width`.
  std::size_t TabbedLineCells(char* cells, std::string_view line, std::size_t width) const;
  /// The text PrintNumber shows for `value` beyond the table, in countText_,
  /// and its length; 0 where SmallWholeNumberText gives none.
  std::size_t CountText(float value);
  // Out of line, so that the fused path saves no registers for it.
  [[gnu::noinline]] void PrintLineFieldCallByCall(int lineRow, std::string_view blanks, int numberRow, int numberColumn,
                                                  float number, std::string_view line);
  bool PrintLineFieldToOutput(const PreparedField& blanks, const char* number, std::size_t numberSize,
                              std::string_view line);
  bool PrintLineFieldOnDisplay(int lineRow, const PreparedField& blanks, int numberRow, int numberColumn,
                               std::string_view number, std::string_view line);
  bool PrintFieldOnDisplay(int row, int column, const PreparedField& field);
  bool PrintWrappedLineFieldOnDisplay(int lineRow, const PreparedField& blanks, int numberRow, int numberColumn,
                                      std::string_view number, std::string_view line);
  /// The rows a line field may hold: its own and those a long line runs on to.
  static constexpr int kWrappedRows = 4;
  /// Cells a later write of the same place replaces, held back while the
  /// display's pace allows; any other operation on the display draws them
  /// first. Each fused field holds its cells in a slot of its own (the line
  /// field one a row, in slots that follow each other), the count of lines
  /// left out in one, and a plain text that fits where it is printed in one more.
  enum HeldSlot {
    kFieldSlot,
    kNumberSlot,
    kLineSlot,
    kLastLineSlot = kLineSlot + kWrappedRows - 1,
    kTextSlot,
    kCountSlot,
    kHeldSlots
  };
  void HoldCells(HeldSlot slot, int row, int column, std::string_view head, std::string_view tail) {
    HeldRun& run = held_[slot];
    const std::size_t size = head.size() + tail.size();
    // Over the start of what the slot holds, and no longer: it cannot reach another slot's run.
    if ((size > run.size || run.row != row || run.column != column) && !PlaceHeld(slot, row, column, size)) {
      WriteNotHeld(row, column, head, tail);
      return;
    }
    CopyBytes(run.bytes, head.data(), head.size());
    CopyBytes(run.bytes + head.size(), tail.data(), tail.size());
  }
  bool PlaceHeld(HeldSlot slot, int row, int column, std::size_t size);
  void WriteNotHeld(int row, int column, std::string_view head, std::string_view tail);
  /// After each held write. A display that said no frame is due is asked
  /// again only after a few more held writes: they come for every field of
  /// every line, far more often than a due frame needs noticing.
  void PaceHeldCells() {
    if (asksLeftOut_ != 0) {
      --asksLeftOut_;
      return;
    }
    AskHeldCellsPace();
  }
  void AskHeldCellsPace();
  static constexpr int kAsksLeftOutAfterLater = 3;
  /// However many asks a display says it would answer without its clock.
  static constexpr int kMostAsksToLeaveOut = 64;
  void DrawHeld() {
    if (holding_) DrawHeldCells();
  }
  void DrawHeldCells();
  void PutControl(unsigned char byte);
  void PutPlain(const char* bytes, std::size_t count);
  void NewLine();
  void ScrollUp();
  void Clear();
  void OutputLineEnd();
  /// The cursor as the display can show it: a full row's column 81 is its last column.
  platform::CellPosition ShownCursor() const;

  platform::Display& display_;
  platform::ByteSink& standardOutput_;
  bool toDisplay_;
  int rows_;
  int columns_;
  int regionBottom_;  ///< the last row that scrolls; the row below it is kept apart
  int row_;
  int column_;  ///< 1 to columns_ + 1; columns_ + 1 means the row is full
  bool scrollAtFirstUse_ = false;
  bool used_ = false;
  /// Used, and printing to standard output: where the fused fields may put their bytes.
  bool toOutput_ = false;
  /// Used, and drawing on the display: where the fields may be held back.
  bool toHeld_ = false;
  std::int64_t outputColumn_ = 1;  ///< redirected route only; may pass the row's end
  /// Runs of cells held back (none when its size is 0), none overlapping
  /// another, so that the order they are drawn in does not matter.
  struct HeldRun {
    int row;
    int column;
    std::size_t size;
    char bytes[128];
  };
  HeldRun held_[kHeldSlots] = {};
  bool holding_ = false;
  bool ended_ = false;
  int asksLeftOut_ = 0;
  /// The number PrintLineField showed last and its text: the same length
  /// comes again and again (empty lines, a list of one layout).
  float lastLineNumber_ = 0.0f;
  std::size_t lastLineNumberSize_ = 0;
  char lastLineNumberText_[16] = {};
  /// The text of the last number PrintNumber showed beyond the table, made
  /// by SmallWholeNumberText (empty where it gives none): the count of lines
  /// left out rises by one from one print to the next.
  float countValue_ = 0.0f;
  std::size_t countSize_ = 0;
  char countText_[16] = {};
};

/// Writes the text of PrintNumber (NumberText and one blank) for a whole
/// number below 10,000,000 in magnitude into `out` (at least 16 bytes) and
/// gives its length, without building a string; 0 for any other value, which
/// takes NumberText.
std::size_t SmallWholeNumberText(float value, char* out);

/// The text form of a single-precision number: a sign position, then at most 7
/// significant digits in fixed or exponent notation.
std::string NumberText(float value);

}  // namespace bw
