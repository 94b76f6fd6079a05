#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "display/display.h"
#include "display/terminal_frame.h"
#include "display/window_clip.h"

namespace bw::platform {

/// The terminal as a display, without the host: each presentation goes out
/// through `send` as one write of what differs, clipped to the window.
/// `sizeNow` is asked at each presentation and gives a size only when the
/// window's size may have changed; `continued` tells whether the program was
/// continued after a stop since it was last asked. Either makes the frame
/// paint the whole screen anew. Sends nothing before the first presentation,
/// and nothing when nothing differs.
class TerminalPresenter final : public Display {
 public:
  using Sender = std::function<void(const char* bytes, std::size_t count)>;
  using SizeCheck = std::function<std::optional<WindowSize>()>;
  using ContinueCheck = std::function<bool()>;

  TerminalPresenter(WindowSize window, Sender send, SizeCheck sizeNow = {}, ContinueCheck continued = {});

  /// The top left corner: a terminal tells where its cursor stands only in
  /// answer to a query, and nothing may be sent before the first presentation.
  CellPosition StartCursor() const override { return {1, 1}; }
  void Present(const CellGrid& grid, CellPosition cursor, CursorMode mode) override;
  void Bell() override { frame_.Bell(); }
  void TakeAsShown(const CellGrid& grid) override { frame_.TakeAsShown(grid); }
  std::string UnshownNote() const override { return clip_.UnshownNote(); }

 private:
  Sender send_;
  SizeCheck sizeNow_;
  ContinueCheck continued_;
  WindowClip clip_;
  TerminalFrame frame_;
  std::string out_;
};

}  // namespace bw::platform
