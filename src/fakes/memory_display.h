#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/cell_grid.h"
#include "display/display.h"
#include "output/byte_sink.h"

namespace bw::platform {

/// A display held in memory, for tests: it keeps the grid it was last handed,
/// so that a row reads as the screen shows it (a cell the grid does not know
/// as what the display held at start, blank unless set), and what was asked
/// of it besides.
class MemoryDisplay final : public Display {
 public:
  /// A blank display whose cursor stood at `start`.
  explicit MemoryDisplay(CellPosition start = {});

  CellPosition StartCursor() const override { return start_; }
  /// Every cell, as SetRow left it.
  void StartCells(CellGrid& grid) const override;
  void Present(const CellGrid& grid, CellPosition cursor, CursorMode mode) override;
  void Bell() override { ++bells_; }
  void TakeAsShown(const CellGrid& grid) override;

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
  std::optional<CellPosition> ShownAt() const { return shownAt_; }
  /// Where the cursor was left for bytes that bypass the display, in order.
  const std::vector<CellPosition>& Placements() const { return placements_; }

 private:
  void Take(const CellGrid& grid);

  CellPosition start_;
  std::vector<std::string> cells_;
  int presents_ = 0;
  int bells_ = 0;
  bool cursorHidden_ = false;
  std::optional<CellPosition> shownAt_;
  std::vector<CellPosition> placements_;
};

/// Standard output held in memory, for tests.
/// It keeps no buffer: each Write is a send, and a question put by
/// AskBeforeFirstSend is asked at the first Write after it.
class MemoryByteSink final : public ByteSink {
 public:
  void Write(const char* bytes, std::size_t count) override {
    if (mayWrite_) {
      const std::function<bool()> ask = std::move(mayWrite_);
      mayWrite_ = nullptr;
      dropping_ = !ask();
    }
    if (dropping_) return;
    sent_ = true;
    bytes_.append(bytes, count);
  }
  void Flush() override { ++flushes_; }
  std::optional<FileIdentity> RegularFile() const override { return regularFile; }
  void AskBeforeFirstSend(std::function<bool()> mayWrite) override {
    if (!sent_ && !dropping_) mayWrite_ = std::move(mayWrite);
  }

  /// The regular file the sink stands for, as the test sets it.
  std::optional<FileIdentity> regularFile;

  /// Every byte written, in order.
  const std::string& Bytes() const { return bytes_; }
  int Flushes() const { return flushes_; }

 private:
  std::string bytes_;
  int flushes_ = 0;
  std::function<bool()> mayWrite_;
  bool sent_ = false;
  bool dropping_ = false;
};

}  // namespace bw::platform
