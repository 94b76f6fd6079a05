#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "display/display.h"
#include "display/frame_pacer.h"
#include "display/terminal_frame.h"

namespace bw::platform {

/// The terminal display without the host: a TerminalFrame whose frames go out
/// through `send`, one write each, paced by a FramePacer on `clock` while
/// drawing goes on, and at once on Flush, Detach and ShowCursor. Sends nothing
/// before the first operation, and nothing when nothing changed.
class PacedTerminalDisplay final : public Display {
 public:
  using Sender = std::function<void(const char* bytes, std::size_t count)>;

  PacedTerminalDisplay(int rows, int columns, FramePacer::Clock clock, Sender send);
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
  /// Held cells wait for the pace of the frames: they are wanted only when a
  /// frame is due; each ask counts as an operation towards the pace.
  Pace HeldCellsPace() override { return pacer_.FrameDue() ? Pace::kDue : Pace::kLater; }
  /// The asks before the pacer next reads its clock.
  int HeldAsksToLeaveOut() override { return pacer_.LeaveOutUntilClockReading(); }

 private:
  void Changed();
  void SendPending();
  void Send();

  TerminalFrame frame_;
  FramePacer pacer_;
  Sender send_;
  std::string out_;
};

}  // namespace bw::platform
