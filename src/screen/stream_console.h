#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/bytes.h"
#include "core/run_error.h"
#include "output/byte_sink.h"
#include "screen/console.h"
#include "screen/console_end.h"
#include "screen/fit_rule.h"
#include "screen/number_text.h"

namespace bw {

/// The Console when standard output is not the console: printed text goes to
/// standard output, 0x0A and 0x0D and every end of line as CR LF, and the fit
/// rule counts the output column, which does not wrap. Clearing and cursor
/// placing act on the cursor only; nothing is shown anywhere else.
///
/// The status screen's two fields have operations of their own, each the
/// same as the general sequence of calls it names, byte for byte, with a fast
/// path where it writes into the room the sink lends. tests/screen holds
/// them against the separate calls and against the reference console, and
/// so do the fuzz targets, fused_fields the one and reference_console the
/// other.
class StreamConsole final : public Console, public ConsoleEnd {
 public:
  /// A status field made ready once: its blanks, the text shown over them,
  /// and the bytes the two prints send.
  class StatusField {
   public:
    StatusField(std::string_view blanks, std::string_view text);

   private:
    friend class StreamConsole;
    std::string_view blanks_;
    std::string_view text_;
    /// CR LF, the blanks, CR LF, the text, CR LF: the bytes behind the CR LF
    /// that the blanks may need first.
    static constexpr std::size_t kBlockSize = 64;
    char block_[kBlockSize] = {};
    /// Without the leading CR LF.
    std::size_t printed_ = 0;
    /// Both texts are plain and the block holds them.
    bool inBlock_ = false;
  };

  /// The blanks the line field prints over its row before the line.
  class LineBlanks {
   public:
    explicit LineBlanks(std::string_view blanks);

   private:
    friend class StreamConsole;
    std::string_view blanks_;
    /// The blanks and then CR LF, in a block of fixed size.
    static constexpr std::size_t kBlockSize = 96;
    char block_[kBlockSize] = {};
    /// The blanks are plain, as wide as a row, and the block holds them.
    bool fullRow_ = false;
  };

  explicit StreamConsole(platform::ByteSink& standardOutput) : out_(standardOutput) {}

  void ClearScreen() override;
  void MoveCursor(int row, int column) override {
    used_ = true;
    if (row < 1 || row > CellGrid::kRows || column < 1 || column > CellGrid::kColumns)
      RaiseRunError(ErrorCode::kIllegalFunctionCall);
    row_ = row;
    column_ = column;
  }
  void PrintText(std::string_view text, bool endLine) override;
  void PrintNumber(float value) override {
    used_ = true;
    // A number's text is plain: only the fit rule applies.
    const PrintedNumber number = PrintedNumberOf(value);
    const std::size_t endFirst = LineEndFirst(outputColumn_, number.size);
    if (char* const at = out_.Room(sizeof number.text + 2)) {
      std::memcpy(at, kLineEnd, 2);
      std::memcpy(at + 2 * endFirst, number.text, sizeof number.text);
      out_.Commit(at + 2 * endFirst + number.size);
      outputColumn_ = (endFirst != 0 ? 1 : outputColumn_) + static_cast<std::int64_t>(number.size);
      return;
    }
    PrintText(std::string_view(number.text, number.size), false);
  }

  /// The same as MoveCursor(row, column), PrintText(blanks, true),
  /// MoveCursor(row, column), PrintText(text, true) with the texts of `field`.
  void PrintField(int row, int column, const StatusField& field) {
    // Fast path: both texts plain and the sink's room takes the whole block.
    // Whether the blanks need an end of line first is worked out as a number:
    // it changes from line to line, with no pattern to guess.
    if (field.inBlock_ && out_.HasRoom(StatusField::kBlockSize) && Placeable(row, column)) {
      const std::size_t endFirst = LineEndFirst(outputColumn_, field.blanks_.size());
      char* const at = out_.Next();
      std::memcpy(at, field.block_ + 2 - 2 * endFirst, StatusField::kBlockSize - 2);
      out_.Commit(at + field.printed_ + 2 * endFirst);
      outputColumn_ = 1;
      row_ = row;
      column_ = column;
      used_ = true;
      return;
    }
    PrintFieldInGeneral(*this, row, column, field.blanks_, field.text_);
  }

  /// The same as MoveCursor(lineRow, 1), PrintText(blanks, false),
  /// MoveCursor(numberRow, numberColumn), PrintNumber(number),
  /// MoveCursor(lineRow, 1), PrintText(line, false), with the blanks of
  /// `blanks`.
  void PrintLineField(int lineRow, const LineBlanks& blanks, int numberRow, int numberColumn, float number,
                      std::string_view line) {
    if (!PrintLineFieldAtRowStart(lineRow, blanks, numberRow, numberColumn, number, line)) {
      PrintLineFieldInGeneral(*this, lineRow, blanks.blanks_, numberRow, numberColumn, number, line);
    }
  }

  bool Used() const override { return used_; }
  void PrepareForBypass() override { out_.Flush(); }
  void NoteBypassed(std::string_view bytes) override;
  void KeepShown() override {}
  void EndConsole() override { out_.Flush(); }

  /// The cursor: the place the last MoveCursor set.
  int Row() const { return row_; }
  int Column() const { return column_; }

 private:
  /// The screen's size is the grid's, though nothing here is drawn on one.
  using CellGrid = picture::CellGrid;

  static constexpr char kLineEnd[] = "\r\n";

  static bool Placeable(int row, int column) {
    return row >= 1 && row <= CellGrid::kRows && column >= 1 && column <= CellGrid::kColumns;
  }

  /// Fast path of PrintLineField, where the status field has left the output
  /// at the start of a row (as in every pass): blanks as wide as a row, a
  /// length from the table, a plain line, and room for all of it. The blanks,
  /// the CR LF the number needs behind a full row, the number, and the line
  /// (behind a CR LF when it does not fit) go in one step. False, with
  /// nothing counted, anywhere else.
  bool PrintLineFieldAtRowStart(int lineRow, const LineBlanks& blanks, int numberRow, int numberColumn, float number,
                                std::string_view line) {
    if (outputColumn_ != 1 || !blanks.fullRow_ || !Placeable(numberRow, numberColumn) || lineRow < 1 ||
        lineRow > CellGrid::kRows) {
      return false;
    }
    const NumberCell* const cell = LengthCell(number, line.size());
    if (cell == nullptr) return false;
    const std::size_t size = cell->size;
    // From column 1 the blanks fill the row; the number behind them, never
    // empty, needs an end of line first.
    static_assert(LineEndFirst(1, CellGrid::kColumns) == 0 && LineEndFirst(CellGrid::kColumns + 1, 1) == 1);
    // The CR LF is put behind the number in any case; a line that fits
    // behind the number covers it. The number is never empty, so the output
    // column behind it is not 1 and the fit alone decides.
    const auto endBeforeLine = static_cast<std::size_t>(!FitsOnRow(1 + static_cast<std::int64_t>(size), line.size()));
    if (!out_.HasRoom(LineBlanks::kBlockSize + sizeof cell->text + 2 + line.size())) return false;
    char* const at = out_.Next();
    CopyBlock<LineBlanks::kBlockSize>(at, blanks.block_);
    char* const numberAt = at + CellGrid::kColumns + 2;
    std::memcpy(numberAt, cell->text, sizeof cell->text);
    char* const numberEnd = numberAt + size;
    std::memcpy(numberEnd, kLineEnd, 2);
    char* const lineAt = numberEnd + 2 * endBeforeLine;
    if (!CopyPlain(lineAt, line.data(), line.size())) return false;
    out_.Commit(lineAt + line.size());
    outputColumn_ = 1 + static_cast<std::int64_t>(size * (1 - endBeforeLine) + line.size());
    row_ = lineRow;
    column_ = 1;
    used_ = true;
    return true;
  }

  void LineEnd();

  platform::ByteSink& out_;
  int row_ = 1;
  int column_ = 1;
  /// May pass the row's end: it does not wrap.
  std::int64_t outputColumn_ = 1;
  bool used_ = false;
};

}  // namespace bw
