#include <windows.h>

#include <memory>

#include "display/console_display_win32.h"
#include "display/terminal_display.h"

namespace bw::platform {

// The size is taken from the console's window once: a change of the window's
// size during the run is not followed.
std::unique_ptr<Display> MakeTerminalDisplay() {
  return std::make_unique<ConsoleDisplay>(::GetStdHandle(STD_OUTPUT_HANDLE));
}

}  // namespace bw::platform
