#pragma once

#include <string_view>

namespace bw {

/// What the end of a run asks of the console the pass drew on, and nothing
/// else: the program frame holds the console through this alone, while the
/// status screen calls the drawing operations on the console's own type.
/// Both consoles are one.
class ConsoleEnd {
 public:
  virtual ~ConsoleEnd() = default;

  /// True once any drawing operation has run.
  virtual bool Used() const = 0;
  /// The console's MoveCursor: a run ended by a request to terminate leaves
  /// the cursor as a normal end leaves it.
  virtual void MoveCursor(int row, int column) = 0;
  /// Before the fatal report bypasses the console: what it holds is shown
  /// (the grid presented, the display's cursor left at the console's; or the
  /// buffered standard output sent).
  virtual void PrepareForBypass() = 0;
  /// After `bytes` bypassed the console, written from its cursor: the cursor
  /// follows each CR LF to column 1 of the next row, never below the last row
  /// but one, without drawing; the display console keeps the bytes in its
  /// grid where the terminal shows them, so that a repaint keeps them.
  virtual void NoteBypassed(std::string_view bytes) = 0;
  /// While the key prompt waits: the display goes on showing the grid (a
  /// terminal is painted anew after a continue or a resize).
  virtual void KeepShown() = 0;
  /// At program end, if Used(): shows the display's cursor again at the
  /// console's cursor (a full row's at its last column).
  virtual void EndConsole() = 0;
};

}  // namespace bw
