#include <windows.h>

#include <memory>

#include "display/console_display_win32.h"
#include "display/frame_pacer.h"
#include "display/terminal_display.h"

namespace bw::platform {

// The screen is always 80 by 25, in the top-left corner of the console's
// window, clipped to it; a change of the window's size is followed within a
// frame.
std::unique_ptr<Display> MakeTerminalDisplay() {
  return MakeConsoleWindowDisplay(::GetStdHandle(STD_OUTPUT_HANDLE), SteadyClock());
}

}  // namespace bw::platform
