#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/display.h"
#include "output/byte_sink.h"

namespace bw {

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
  void MoveCursor(int row, int column);
  /// Writes `text` at the cursor under the fit rule, then an end of line when `endLine`.
  void PrintText(std::string_view text, bool endLine);
  /// PrintText of NumberText(value) and one blank, without end of line.
  void PrintNumber(float value);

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
  std::int64_t outputColumn_ = 1;  ///< redirected route only; may pass the row's end
};

/// The text form of a single-precision number: a sign position, then at most 7
/// significant digits in fixed or exponent notation.
std::string NumberText(float value);

}  // namespace bw
