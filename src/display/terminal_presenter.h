#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "display/display.h"
#include "picture/terminal_frame.h"
#include "picture/window_clip.h"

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
  using SizeCheck = std::function<std::optional<picture::WindowSize>()>;
  using ContinueCheck = std::function<bool()>;

  TerminalPresenter(picture::WindowSize window, Sender send, SizeCheck sizeNow = {}, ContinueCheck continued = {});

  /// The top left corner: a terminal tells where its cursor stands only in
  /// answer to a query, and nothing may be sent before the first presentation.
  picture::CellPosition StartCursor() const override { return {1, 1}; }
  void Present(const picture::CellGrid& grid, picture::CellPosition cursor, picture::CursorMode mode) override;
  void Bell() override { frame_.Bell(); }
  void TakeAsShown(const picture::CellGrid& grid) override { frame_.TakeAsShown(grid); }
  std::string UnshownNote() const override { return clip_.UnshownNote(); }

 private:
  Sender send_;
  SizeCheck sizeNow_;
  ContinueCheck continued_;
  picture::WindowClip clip_;
  picture::TerminalFrame frame_;
  std::string out_;
};

}  // namespace bw::platform
