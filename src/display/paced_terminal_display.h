#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "display/display.h"
#include "display/terminal_frame.h"

namespace bw::platform {

/// The terminal display without the host: a TerminalFrame whose frames go out
/// through `send`, one write each, at most one per kFrameInterval of `clock`
/// while drawing goes on, and at once on Flush, Detach and ShowCursor. Sends
/// nothing before the first operation, and nothing when nothing changed.
class PacedTerminalDisplay final : public Display {
 public:
  /// A monotonic time in microseconds.
  using Clock = std::function<std::int64_t()>;
  using Sender = std::function<void(const char* bytes, std::size_t count)>;

  /// About 30 frames a second.
  static constexpr std::int64_t kFrameInterval = 33'333;
  /// The clock is read on every so many operations that leave something to
  /// send, not on each: drawing one line of the status screen takes a few.
  static constexpr int kOperationsPerClockReading = 8;

  PacedTerminalDisplay(int rows, int columns, Clock clock, Sender send);
  /// Sends what is still pending.
  ~PacedTerminalDisplay() override;

  int Rows() const override { return frame_.Rows(); }
  int Columns() const override { return frame_.Columns(); }
  /// The top left corner: a terminal's cursor cannot be read without sending
  /// it a query, and nothing may be sent before the first operation.
  CellPosition StartCursor() const override { return {1, 1}; }
  void WriteCells(int row, int column, const char* bytes, std::size_t count) override;
  void ClearRows(int firstRow, int lastRow) override;
  void ScrollUp(int firstRow, int lastRow) override;
  void Bell() override;
  void HideCursor() override;
  void ShowCursor(CellPosition position) override;
  void Flush() override;
  void Detach(CellPosition position) override;

 private:
  void Changed();
  void SendPending();
  void Send(std::int64_t now);

  TerminalFrame frame_;
  Clock clock_;
  Sender send_;
  std::string out_;
  int operations_ = 0;
  bool sentAny_ = false;
  std::int64_t lastSent_ = 0;
};

}  // namespace bw::platform
