#include "display/terminal_presenter.h"

#include <utility>

namespace bw::platform {

TerminalPresenter::TerminalPresenter(picture::WindowSize window, Sender send, SizeCheck sizeNow,
                                     ContinueCheck continued)
    : send_(std::move(send)),
      sizeNow_(std::move(sizeNow)),
      continued_(std::move(continued)),
      clip_(window),
      frame_(clip_.VisibleRows(), clip_.VisibleColumns()) {}

void TerminalPresenter::Present(const picture::CellGrid& grid, picture::CellPosition cursor, picture::CursorMode mode) {
  // A terminal whose size changed shows its old content reflowed, and one
  // the program was stopped on shows what the shell wrote meanwhile: either
  // way nothing it shows can be trusted, and it is painted anew.
  if (const std::optional<picture::WindowSize> size = sizeNow_ ? sizeNow_() : std::nullopt;
      size && size->rows >= 1 && size->columns >= 1 && !(*size == clip_.Window())) {
    clip_.Resize(*size);
    frame_ = picture::TerminalFrame(clip_.VisibleRows(), clip_.VisibleColumns());
    frame_.Forget();
  }
  if (continued_ && continued_()) frame_.Forget();
  clip_.Note(grid);
  out_.clear();
  frame_.Render(grid, cursor, mode, out_);
  if (!out_.empty()) send_(out_.data(), out_.size());
}

}  // namespace bw::platform
