#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "picture/cell_grid.h"

namespace bw::platform {

/// A display held in memory, for tests: it keeps the grid it was last handed,
/// so that a row reads as the screen shows it (a cell the grid does not know
/// as what the display held at start, blank unless set), and what was asked
/// of it besides.
class MemoryDisplay final : public Display {
 public:
  /// A blank display whose cursor stood at `start`.
  explicit MemoryDisplay(picture::CellPosition start = {});

  picture::CellPosition StartCursor() const override { return start_; }
  /// Every cell, as SetRow left it.
  void StartCells(picture::CellGrid& grid) const override;
  void Present(const picture::CellGrid& grid, picture::CellPosition cursor, picture::CursorMode mode) override;
  void Bell() override { ++bells_; }
  void TakeAsShown(const picture::CellGrid& grid) override;

  /// Puts `text` into `row` from column 1, as what the display held at start
  /// (before the console on it is made).
  void SetRow(int row, std::string_view text);
  /// The bytes of `row` as last presented, one per column.
  std::string Row(int row) const;
  /// Every row, top first.
  std::vector<std::string> Screen() const;

  int Presents() const { return presents_; }
  int Bells() const { return bells_; }
  /// True once presented with the cursor hidden, until it is shown.
  bool CursorHidden() const { return cursorHidden_; }
  /// Where the cursor was last shown, if it was.
  std::optional<picture::CellPosition> ShownAt() const { return shownAt_; }
  /// Where the cursor was left for bytes that bypass the display, in order.
  const std::vector<picture::CellPosition>& Placements() const { return placements_; }

 private:
  void Take(const picture::CellGrid& grid);

  picture::CellPosition start_;
  std::vector<std::string> cells_;
  int presents_ = 0;
  int bells_ = 0;
  bool cursorHidden_ = false;
  std::optional<picture::CellPosition> shownAt_;
  std::vector<picture::CellPosition> placements_;
};

}  // namespace bw::platform
