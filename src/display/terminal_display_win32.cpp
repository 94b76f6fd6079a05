#include <windows.h>

#include <memory>

#include "display/console_display_win32.h"
#include "display/terminal_display.h"

namespace bw::platform {

// The console takes its cells through its own calls, never through escape
// sequences, so every console can show the screen in place.
bool TerminalTakesEscapes() { return true; }

// The screen is always 80 by 25, in the top-left corner of the console's
// window, clipped to it; a change of the window's size is followed at the
// next presentation.
std::unique_ptr<Display> MakeTerminalDisplay() {
  return std::make_unique<ConsoleDisplay>(::GetStdHandle(STD_OUTPUT_HANDLE));
}

}  // namespace bw::platform
