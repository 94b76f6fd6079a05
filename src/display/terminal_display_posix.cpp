#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>

#include "display/frame_pacer.h"
#include "display/paced_terminal_display.h"
#include "display/terminal_display.h"
#include "output/standard_output_posix.h"

namespace bw::platform {

// The size is read once: a change of the window's size during the run is not
// followed. A terminal that gives no size counts as 80 by 25.
//
// The cursor is taken to start at the top left corner. A terminal tells where
// its cursor stands only in answer to a query sent to it, and nothing may be
// sent before the first operation (a run that fails while reading its settings
// leaves the terminal untouched); the status screen clears the screen before
// it draws anyway.
std::unique_ptr<Display> MakeTerminalDisplay() {
  int rows = 25;
  int columns = 80;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  return std::make_unique<PacedTerminalDisplay>(rows, columns, SteadyClock(), [](const char* bytes, std::size_t count) {
    WriteAllIgnoringFailure(STDOUT_FILENO, bytes, count);
  });
}

}  // namespace bw::platform
