#pragma once

#include "display/display.h"

namespace bw::platform {

/// A display of 80 by 25 cells that shows nothing: what clearing and cursor
/// placing act on when standard output is redirected, so that a redirected
/// run never touches the terminal.
class HiddenDisplay final : public Display {
 public:
  int Rows() const override { return 25; }
  int Columns() const override { return 80; }
  CellPosition StartCursor() const override { return {}; }
  void WriteCells(int, int, const char*, std::size_t) override {}
  void ClearRows(int, int) override {}
  void ScrollUp(int, int) override {}
  void Bell() override {}
  void HideCursor() override {}
  void ShowCursor(CellPosition) override {}
  void Flush() override {}
  void Detach(CellPosition) override {}
};

}  // namespace bw::platform
