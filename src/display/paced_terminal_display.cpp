/*
 * Drawing calls change the frame first and then ask the pacer, through Changed, whether to send;
 * ShowCursor, Flush and Detach go through SendPending, which does not wait for its answer. Both
 * paths end in Send, which renders the frame into one buffer.
 */
#include "display/paced_terminal_display.h"

#include <utility>

namespace bw::platform {

PacedTerminalDisplay::PacedTerminalDisplay(int rows, int columns, FramePacer::Clock clock, Sender send)
    : frame_(rows, columns), pacer_(std::move(clock)), send_(std::move(send)) {}

// The body runs before the members are destroyed, so whatever the sender refers to must outlive
// this object.
PacedTerminalDisplay::~PacedTerminalDisplay() { SendPending(); }

void PacedTerminalDisplay::WriteCells(int row, int column, const char* bytes, std::size_t count) {
  frame_.WriteCells(row, column, bytes, count);
  Changed();
}

void PacedTerminalDisplay::ClearRows(int firstRow, int lastRow) {
  frame_.ClearRows(firstRow, lastRow);
  Changed();
}

void PacedTerminalDisplay::ScrollUp(int firstRow, int lastRow) {
  frame_.ScrollUp(firstRow, lastRow);
  Changed();
}

void PacedTerminalDisplay::Bell() {
  frame_.Bell();
  Changed();
}

void PacedTerminalDisplay::HideCursor() {
  frame_.HideCursor();
  Changed();
}

void PacedTerminalDisplay::ShowCursor(CellPosition position) {
  frame_.ShowCursor(position);
  SendPending();
}

void PacedTerminalDisplay::Flush() { SendPending(); }

void PacedTerminalDisplay::Detach(CellPosition position) {
  frame_.Detach(position);
  SendPending();
}

// Only operations that leave something to send count towards the pace.
void PacedTerminalDisplay::Changed() {
  if (frame_.Pending() && pacer_.FrameDue()) Send();
}

void PacedTerminalDisplay::SendPending() {
  if (!frame_.Pending()) return;
  pacer_.FrameOutOfTurn();
  Send();
}

void PacedTerminalDisplay::Send() {
  // Render appends, so without this the previous frame's bytes would go out again.
  out_.clear();
  frame_.Render(out_);
  if (!out_.empty()) send_(out_.data(), out_.size());
}

}  // namespace bw::platform
