#pragma once

#include <string_view>

#include "picture/cell_grid.h"

namespace bw {

/// The text screen the program shows its progress on: a grid of 80 by 25
/// cells with one cursor, or standard output when that is not the console.
/// One kind for each route, fixed at start: GridConsole draws on the display,
/// StreamConsole writes standard output. Each is final, so that the status
/// screen, which is made for its console's own type, calls the drawing
/// operations directly. The end of the run has a type of its own, ConsoleEnd
/// (screen/console_end.h), that each console also is.
class Console {
 public:
  /// The last row that scrolls; the grid's last row is kept apart.
  static constexpr int kRegionBottom = picture::CellGrid::kRows - 1;

  virtual ~Console() = default;

  /// Blanks every cell; cursor to row 1, column 1.
  virtual void ClearScreen() = 0;
  /// Cursor to (row, column); outside rows 1 to 25 and columns 1 to 80
  /// raises RunError 5 and leaves the cursor where it was.
  virtual void MoveCursor(int row, int column) = 0;
  /// Writes `text` at the cursor under the fit rule, then an end of line when `endLine`.
  virtual void PrintText(std::string_view text, bool endLine) = 0;
  /// PrintText of NumberText(value) and one blank, without end of line.
  virtual void PrintNumber(float value) = 0;
};

/// The sequence of calls a status field stands for: MoveCursor(row, column),
/// PrintText(blanks, true), MoveCursor(row, column), PrintText(text, true).
/// Each console's PrintField takes it wherever its fast path does not; made
/// for the console's own type, so that its calls are direct.
template <class C>
void PrintFieldInGeneral(C& console, int row, int column, std::string_view blanks, std::string_view text) {
  console.MoveCursor(row, column);
  console.PrintText(blanks, true);
  console.MoveCursor(row, column);
  console.PrintText(text, true);
}

/// The sequence of calls the line field stands for: MoveCursor(lineRow, 1),
/// PrintText(blanks, false), MoveCursor(numberRow, numberColumn),
/// PrintNumber(number), MoveCursor(lineRow, 1), PrintText(line, false).
template <class C>
void PrintLineFieldInGeneral(C& console, int lineRow, std::string_view blanks, int numberRow, int numberColumn,
                             float number, std::string_view line) {
  console.MoveCursor(lineRow, 1);
  console.PrintText(blanks, false);
  console.MoveCursor(numberRow, numberColumn);
  console.PrintNumber(number);
  console.MoveCursor(lineRow, 1);
  console.PrintText(line, false);
}

}  // namespace bw
