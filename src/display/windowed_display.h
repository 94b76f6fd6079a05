#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"

namespace bw::platform {

/// A terminal's size, in rows and columns.
struct WindowSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const WindowSize&) const = default;
};

/// The PC's screen of 80 columns by 25 rows on a terminal of any size: the
/// terminal shows it in its top-left corner, clipped to what fits. What the
/// run does never depends on the window, which on a PC was a mode the user
/// chose and here is an accident of the moment.
///
/// The screen's cells are kept here; the terminal is reached through a
/// display of the part that fits, made by `makeView` for the size the
/// terminal has. A scroll of rows the terminal cannot hold is shown by
/// painting the changed cells again. `sizeNow` is asked before each operation
/// and gives a size only when the terminal's size may have changed; the view
/// is then made again for it and the whole screen painted anew.
class WindowedDisplay final : public Display {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  using ViewMaker = std::function<std::unique_ptr<Display>(int rows, int columns)>;
  using SizeCheck = std::function<std::optional<WindowSize>()>;

  WindowedDisplay(WindowSize terminal, ViewMaker makeView, SizeCheck sizeNow);

  int Rows() const override { return kRows; }
  int Columns() const override { return kColumns; }
  CellPosition StartCursor() const override;
  void WriteCells(int row, int column, const char* bytes, std::size_t count) override;
  void ClearRows(int firstRow, int lastRow) override;
  void ScrollUp(int firstRow, int lastRow) override;
  void Bell() override;
  void HideCursor() override;
  void ShowCursor(CellPosition position) override;
  void Flush() override;
  void Detach(CellPosition position) override;
  /// The view's pace while it shows the whole screen. On a smaller terminal
  /// every write is wanted, since the cells drawn outside it are noted.
  Pace HeldCellsPace() override { return ShowsAll() ? view_->HeldCellsPace() : Pace::kNow; }
  /// The view's while it shows the whole screen.
  int HeldAsksToLeaveOut() override { return ShowsAll() ? view_->HeldAsksToLeaveOut() : 0; }

  /// One line for people when cells that were drawn could not be shown (the
  /// terminal was smaller than what the run drew), naming the size that shows
  /// them all; empty when everything drawn was visible.
  std::string UnshownNote() const override;

 private:
  using Cell = std::uint16_t;
  static constexpr Cell kUnknown = 0x100;
  static constexpr Cell kBlank = 0x20;

  Cell* Row(int row) { return &cells_[static_cast<std::size_t>(row - 1) * kColumns]; }
  /// Whether the view shows the whole screen.
  bool ShowsAll() const { return viewRows_ >= kRows && viewColumns_ >= kColumns; }
  void FollowSize();
  void MakeView(WindowSize terminal);
  /// Paints the known cells of `row` (as far as the view shows it) into the view.
  void PaintRow(int row);
  void NoteDrawn(int row, int column);
  void CheckHidden();

  ViewMaker makeView_;
  SizeCheck sizeNow_;
  WindowSize terminal_;
  int viewRows_ = 0;
  int viewColumns_ = 0;
  std::unique_ptr<Display> view_;
  std::vector<Cell> cells_;
  bool cleared_ = false;
  bool cursorHidden_ = false;
  bool detached_ = false;
  /// The bottom row and the right column of what was drawn (not blank).
  int drawnRows_ = 0;
  int drawnColumns_ = 0;
  /// A drawn cell lay outside the terminal while it was on the screen.
  bool unshown_ = false;
  WindowSize smallest_;
};

}  // namespace bw::platform
