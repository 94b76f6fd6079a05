#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/bytes.h"
#include "core/run_error.h"
#include "display/display.h"
#include "picture/cell_grid.h"
#include "screen/console.h"
#include "screen/console_end.h"
#include "screen/fit_rule.h"
#include "screen/frame_pacer.h"
#include "screen/number_text.h"

namespace bw {

/// The Console on the display: every operation acts on one 80 by 25 grid of
/// cells (the cursor, the scrolling region rows 1 to 24, the control bytes),
/// so the grid always holds what the screen shows. The display is handed the
/// grid when a frame is due (once in a while as lines go by, at the pace of
/// the frame pacer), before a read waits on another program, before the
/// fatal report, before a stop (with the cursor shown below the screen), and
/// at the end; it sends only what changed.
///
/// The status screen's two fields have operations of their own that write
/// their cells once, each the same as the general sequence of calls it
/// names, with a fast path where no rule can differ. tests/screen holds them
/// against the separate calls and against the reference console, and so do
/// the fuzz targets, fused_fields the one and reference_console the other.
class GridConsole final : public Console, public ConsoleEnd {
 public:
  /// A status field made ready once: its blanks, the text shown over them,
  /// and the cells both leave (the text, then the rest of the blanks).
  class StatusField {
   public:
    StatusField(std::string_view blanks, std::string_view text);

   private:
    friend class GridConsole;
    std::string_view blanks_;
    std::string_view text_;
    static constexpr std::size_t kMostCells = 32;
    char cells_[kMostCells] = {};
    std::size_t width_ = 0;
    /// Both texts plain, the text no longer than the blanks, from 16 to
    /// kMostCells wide: the cells are ready.
    bool ready_ = false;
  };

  /// The blanks the line field prints over its row before the line.
  class LineBlanks {
   public:
    explicit LineBlanks(std::string_view blanks);

   private:
    friend class GridConsole;
    std::string_view blanks_;
    /// Plain and as wide as a row.
    bool fullRow_ = false;
  };

  /// Takes `display` as it finds it: the cursor starts where the display's
  /// stood (on row 25, at the bottom of the scrolling region, which then
  /// scrolls once at the first operation). Nothing is drawn before the first
  /// operation. Frames are paced by `clock`.
  GridConsole(platform::Display& display, FramePacer::Clock clock);
  GridConsole(const GridConsole&) = delete;
  GridConsole& operator=(const GridConsole&) = delete;

  void ClearScreen() override;
  void MoveCursor(int row, int column) override {
    Begin();
    if (row < 1 || row > CellGrid::kRows || column < 1 || column > CellGrid::kColumns)
      RaiseRunError(ErrorCode::kIllegalFunctionCall);
    row_ = row;
    column_ = column;
  }
  void PrintText(std::string_view text, bool endLine) override;
  void PrintNumber(float value) override;

  /// The same as MoveCursor(row, column), PrintText(blanks, true),
  /// MoveCursor(row, column), PrintText(text, true) with the texts of `field`.
  void PrintField(int row, int column, const StatusField& field) {
    // Fast path: where the blanks fit on the row (and so the text, no
    // longer) and their end of line does not scroll, the text lands on the
    // same cells, so the cells of both are the text and then the rest of the
    // blanks.
    if (field.ready_ && used_ && row >= 1 && row < kRegionBottom && column >= 1 && FitsOnRow(column, field.width_)) {
      unsigned char* const at = grid_.Row(row) + (column - 1);
      // From 16 to 32 cells: the first and the last sixteen.
      std::memcpy(at, field.cells_, 16);
      std::memcpy(at + field.width_ - 16, field.cells_ + field.width_ - 16, 16);
      if (!grid_.AllKnown()) grid_.MarkKnown(row, column, field.width_);
      row_ = row + 1;
      column_ = 1;
      return;
    }
    PrintFieldInGeneral(*this, row, column, field.blanks_, field.text_);
  }

  /// The same as MoveCursor(lineRow, 1), PrintText(blanks, false),
  /// MoveCursor(numberRow, numberColumn), PrintNumber(number),
  /// MoveCursor(lineRow, 1), PrintText(line, false), with the blanks of
  /// `blanks`. Shown once a line, it is where the frame pacer is asked
  /// whether a frame is due.
  void PrintLineField(int lineRow, const LineBlanks& blanks, int numberRow, int numberColumn, float number,
                      std::string_view line) {
    if (!PrintLineFieldInPlace(lineRow, blanks, numberRow, numberColumn, number, line)) {
      PrintLineFieldInGeneral(*this, lineRow, blanks.blanks_, numberRow, numberColumn, number, line);
    }
    if (pacer_.Tick()) Present(picture::CursorMode::kHidden);
  }

  bool Used() const override { return used_; }
  void PrepareForBypass() override;
  void NoteBypassed(std::string_view bytes) override;
  void KeepShown() override;
  void EndConsole() override;

  /// What the screen shows once presented, and the cursor: row 1 to 25,
  /// column 1 to 81 (81: the row is full and the move to the next has not
  /// happened yet).
  const picture::CellGrid& Grid() const { return grid_; }
  picture::CellPosition Cursor() const { return {row_, column_}; }
  /// Hands the grid to the display now.
  void PresentNow() { Present(picture::CursorMode::kHidden); }

  /// Before a read waits on another program: what is drawn is shown (the
  /// cursor hidden). The program frame makes it the run's hook before a wait
  /// (core/host_events.h). Nothing before the first operation or after the end.
  void ShowBeforeWait();
  /// Before the program stops (SIGTSTP): what is drawn is shown with the
  /// cursor below the status screen, or below the report and the key prompt,
  /// for the shell's note and prompt; the program frame makes it the run's
  /// step before a stop. Nothing before the first operation or after the end.
  void ShowBeforeStop();

 private:
  using CellGrid = picture::CellGrid;

  void Begin() {
    if (!used_) BeginUse();
  }
  void BeginUse();

  /// Fast path of PrintLineField: a plain line that fits on its row under
  /// blanks as wide as the row, a length from the table, and a number row
  /// other than the line's. The line, then the rest of the blanks, go into
  /// the row, and the length's text to its place. False where the line holds
  /// a control byte (its row then holds part of it, which the general
  /// sequence's blanks cover) or anything else differs.
  bool PrintLineFieldInPlace(int lineRow, const LineBlanks& blanks, int numberRow, int numberColumn, float number,
                             std::string_view line) {
    // At column 1 the blanks and a line that fits each take the row from its
    // start.
    static_assert(LineEndFirst(1, CellGrid::kColumns) == 0);
    if (!used_ || !blanks.fullRow_ || !FitsOnRow(1, line.size()) || lineRow == numberRow || lineRow < 1 ||
        lineRow > CellGrid::kRows || numberRow < 1 || numberRow > CellGrid::kRows || numberColumn < 1) {
      return false;
    }
    const NumberCell* const cell = LengthCell(number, line.size());
    if (cell == nullptr || !FitsOnRow(numberColumn, cell->size)) return false;
    // The whole row of blanks in fixed steps, then the line over them.
    char* const row = reinterpret_cast<char*>(grid_.Row(lineRow));
    CopyBlock<CellGrid::kColumns>(row, blanks.blanks_.data());
    if (!CopyPlain(row, line.data(), line.size())) return false;
    // The number's 3 to 6 bytes as two moves that overlap: what the cells
    // hold beyond them stays, as a shorter number printed over a longer one
    // leaves it.
    unsigned char* const numberAt = grid_.Row(numberRow) + (numberColumn - 1);
    if (cell->size >= 4) {
      std::memcpy(numberAt, cell->text, 4);
      std::memcpy(numberAt + cell->size - 4, cell->text + cell->size - 4, 4);
    } else {
      std::memcpy(numberAt, cell->text, 2);
      std::memcpy(numberAt + cell->size - 2, cell->text + cell->size - 2, 2);
    }
    if (!grid_.AllKnown()) {
      grid_.MarkKnown(lineRow, 1, CellGrid::kColumns);
      grid_.MarkKnown(numberRow, numberColumn, cell->size);
    }
    row_ = lineRow;
    column_ = 1 + static_cast<int>(line.size());
    return true;
  }

  void Present(picture::CursorMode mode);
  /// Where a stop leaves the cursor: column 1 of the row below the summary.
  static constexpr int kRowBelowStatusScreen = 16;
  void PutPlain(const char* bytes, std::size_t count);
  void PutControl(unsigned char byte);
  void NewLine();
  void ScrollUp();
  /// The cursor as the display can show it: a full row's column 81 is its last column.
  picture::CellPosition ShownCursor() const;

  platform::Display& display_;
  picture::CellGrid grid_;
  FramePacer pacer_;
  int row_;
  int column_;  ///< 1 to 81; 81 means the row is full
  /// Where the terminal writes the bytes that bypass the console: it follows
  /// them as a terminal does, scrolling all its rows at the last one, while
  /// the console's own cursor keeps to the scrolling region.
  picture::CellPosition bypassAt_;
  bool bypassed_ = false;
  bool scrollAtFirstUse_ = false;
  bool used_ = false;
  bool ended_ = false;
};

}  // namespace bw
