#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bw::testing {

/// A small model of a VT-compatible terminal, enough to replay what the
/// terminal display sends: UTF-8 text with the xterm wrap at the last column,
/// cursor position and steps (CUP, CUU, CUD, CUF, CUB), erase to end of line
/// and of the whole screen, a scrolling region with index, cursor visibility
/// and the bell; CR and LF only when asked for (the report that bypasses the
/// display sends them; the display itself never does). Anything else, a raw control byte above all, is recorded as
/// an error rather than guessed at.
class VtScreen {
 public:
  /// A screen whose every cell shows `fill`, as a terminal shows what was
  /// there before the program started.
  VtScreen(int rows, int columns, std::string fill);

  void Feed(std::string_view bytes);
  /// From now on CR and LF act as on a terminal instead of being errors.
  void AcceptLineEnds() { lineEnds_ = true; }

  /// The glyph shown at (row, column), from 1.
  const std::string& Cell(int row, int column) const;
  /// A row's glyphs, run together.
  std::string Row(int row) const;

  /// The first thing Feed did not understand; empty when there was none.
  const std::string& Error() const { return error_; }
  int CursorRow() const { return row_ + 1; }
  int CursorColumn() const { return column_ + 1; }
  bool CursorVisible() const { return cursorVisible_; }
  int Bells() const { return bells_; }
  bool RegionIsWholeScreen() const { return top_ == 0 && bottom_ == rows_ - 1; }
  /// The first cursor placement, step or scrolling region that reached beyond
  /// the terminal (which a real terminal cuts back silently); empty when none.
  const std::string& Beyond() const { return beyond_; }

 private:
  void Fail(const std::string& what);
  void Put(const std::string& glyph);
  void LineFeed();
  void ScrollRegionUp();
  void Control(char final, const std::vector<int>& parameters, bool privateMarker);

  int rows_;
  int columns_;
  std::vector<std::string> cells_;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
  int top_ = 0;
  int bottom_;
  bool cursorVisible_ = true;
  int bells_ = 0;
  std::string error_;
  std::string beyond_;
  bool lineEnds_ = false;
  std::string partial_;  // an escape sequence or UTF-8 character cut off by the end of a Feed
};

}  // namespace bw::testing
