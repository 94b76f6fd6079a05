#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/display.h"
#include "output/byte_sink.h"

namespace bw::platform {

/// A display held in memory, for tests: its cells are plain bytes, so a row
/// reads as the screen shows it. It records what was asked of it besides the
/// cells. A write or scroll outside the grid throws std::out_of_range.
class MemoryDisplay final : public Display {
 public:
  /// A blank display of `columns` by `rows` whose cursor stood at `start`.
  explicit MemoryDisplay(int columns = 80, int rows = 25, CellPosition start = {});

  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  CellPosition StartCursor() const override { return start_; }
  void WriteCells(int row, int column, const char* bytes, std::size_t count) override;
  void ClearRows(int firstRow, int lastRow) override;
  void ScrollUp(int firstRow, int lastRow) override;
  void Bell() override { ++bells_; }
  void HideCursor() override;
  void ShowCursor(CellPosition position) override;
  void Flush() override { ++flushes_; }
  void Detach(CellPosition position) override { detaches_.push_back(position); }
  /// Pace::kNow unless a pace was set.
  Pace HeldCellsPace() override {
    ++paceAsks_;
    return pace_ ? pace_() : Pace::kNow;
  }

  /// From now on HeldCellsPace gives what `pace` gives, as a paced display's would.
  void SetPace(std::function<Pace()> pace) { pace_ = std::move(pace); }
  /// What HeldAsksToLeaveOut gives from now on (0 until set).
  void SetAsksToLeaveOut(int asks) { asksToLeaveOut_ = asks; }
  int HeldAsksToLeaveOut() override { return asksToLeaveOut_; }
  /// How many times HeldCellsPace was asked.
  int PaceAsks() const { return paceAsks_; }

  /// Puts `text` into `row` from column 1 without counting it as a write,
  /// to set up what the display held at start.
  void SetRow(int row, std::string_view text);
  /// The bytes of `row`, one per column.
  std::string Row(int row) const;
  /// Every row, top first.
  std::vector<std::string> Screen() const;

  /// How many WriteCells calls came.
  int WriteCalls() const { return writeCalls_; }
  /// How many ScrollUp calls came.
  int Scrolls() const { return scrolls_; }
  int Bells() const { return bells_; }
  int Flushes() const { return flushes_; }
  /// True while the display's own cursor is hidden.
  bool CursorHidden() const { return cursorHidden_; }
  int HideCalls() const { return hideCalls_; }
  /// Where ShowCursor last placed the cursor, if it was called.
  std::optional<CellPosition> ShownAt() const { return shownAt_; }
  /// The positions of the Detach calls, in order.
  const std::vector<CellPosition>& Detaches() const { return detaches_; }

 private:
  void CheckRows(int firstRow, int lastRow) const;

  int columns_;
  int rows_;
  CellPosition start_;
  std::vector<std::string> cells_;
  int writeCalls_ = 0;
  int scrolls_ = 0;
  int bells_ = 0;
  int flushes_ = 0;
  bool cursorHidden_ = false;
  int hideCalls_ = 0;
  std::optional<CellPosition> shownAt_;
  std::vector<CellPosition> detaches_;
  std::function<Pace()> pace_;
  int asksToLeaveOut_ = 0;
  int paceAsks_ = 0;
};

/// Standard output held in memory, for tests.
class MemoryByteSink final : public ByteSink {
 public:
  void Write(const char* bytes, std::size_t count) override { bytes_.append(bytes, count); }
  void Flush() override { ++flushes_; }

  /// Every byte written, in order.
  const std::string& Bytes() const { return bytes_; }
  int Flushes() const { return flushes_; }

 private:
  std::string bytes_;
  int flushes_ = 0;
};

}  // namespace bw::platform
