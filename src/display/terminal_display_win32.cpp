#include <windows.h>

#include <memory>

#include "display/console_display_win32.h"
#include "display/terminal_display.h"
#include "display/windowed_display.h"

namespace bw::platform {

// The screen is always 80 by 25, in the top-left corner of the console's
// window, clipped to it. The window's size is taken at start: a change of it
// during the run is not followed here (the console would have to be asked at
// every operation).
std::unique_ptr<Display> MakeTerminalDisplay() {
  const HANDLE console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  auto view = std::make_unique<ConsoleDisplay>(console);
  const WindowSize window{view->Rows(), view->Columns()};
  // The first view is the one measured; a later one (none is asked for while
  // the size is not followed) would measure the window anew.
  std::shared_ptr<std::unique_ptr<ConsoleDisplay>> first =
      std::make_shared<std::unique_ptr<ConsoleDisplay>>(std::move(view));
  return std::make_unique<WindowedDisplay>(
      window,
      [console, first](int, int) -> std::unique_ptr<Display> {
        if (*first) return std::move(*first);
        return std::make_unique<ConsoleDisplay>(console);
      },
      nullptr);
}

}  // namespace bw::platform
