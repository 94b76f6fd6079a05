#include "display/paced_terminal_display.h"

#include <utility>

namespace bw::platform {

PacedTerminalDisplay::PacedTerminalDisplay(int rows, int columns, Clock clock, Sender send)
    : frame_(rows, columns), clock_(std::move(clock)), send_(std::move(send)) {}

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

// A frame goes out once the interval since the last one has passed, noticed
// within a few operations; while a run draws faster than the terminal can
// show, the frames between are never built.
void PacedTerminalDisplay::Changed() {
  if (!frame_.Pending() || ++operations_ < kOperationsPerClockReading) return;
  operations_ = 0;
  const std::int64_t now = clock_();
  if (!sentAny_ || now - lastSent_ >= kFrameInterval) Send(now);
}

void PacedTerminalDisplay::SendPending() {
  if (frame_.Pending()) Send(clock_());
}

void PacedTerminalDisplay::Send(std::int64_t now) {
  out_.clear();
  frame_.Render(out_);
  if (!out_.empty()) send_(out_.data(), out_.size());
  sentAny_ = true;
  lastSent_ = now;
  operations_ = 0;
}

}  // namespace bw::platform
