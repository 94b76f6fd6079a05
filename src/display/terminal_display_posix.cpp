#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>

#include "display/frame_pacer.h"
#include "display/paced_terminal_display.h"
#include "display/terminal_display.h"
#include "display/windowed_display.h"
#include "output/standard_output_posix.h"

namespace bw::platform {
namespace {

volatile std::sig_atomic_t sizeChanged = 0;

void NoteSizeChange(int) { sizeChanged = 1; }

// The terminal's size; 80 by 25 for one that gives none.
WindowSize TerminalSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return {size.ws_row, size.ws_col};
  }
  return {WindowedDisplay::kRows, WindowedDisplay::kColumns};
}

}  // namespace

// The screen is always 80 by 25, shown in the terminal's top-left corner; a
// change of the window's size (SIGWINCH) is followed at the next operation.
//
// The cursor is taken to start at the top left corner. A terminal tells where
// its cursor stands only in answer to a query sent to it, and nothing may be
// sent before the first operation (a run that fails while reading its settings
// leaves the terminal untouched); the status screen clears the screen before
// it draws anyway.
std::unique_ptr<Display> MakeTerminalDisplay() {
  struct sigaction action {};
  action.sa_handler = NoteSizeChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  return std::make_unique<WindowedDisplay>(
      TerminalSize(),
      [](int rows, int columns) -> std::unique_ptr<Display> {
        return std::make_unique<PacedTerminalDisplay>(
            rows, columns, SteadyClock(),
            [](const char* bytes, std::size_t count) { WriteAllIgnoringFailure(STDOUT_FILENO, bytes, count); });
      },
      []() -> std::optional<WindowSize> {
        if (sizeChanged == 0) return std::nullopt;
        sizeChanged = 0;
        return TerminalSize();
      });
}

}  // namespace bw::platform
