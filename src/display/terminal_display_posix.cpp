#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/host_events.h"
#include "display/terminal_display.h"
#include "display/terminal_presenter.h"
#include "output/standard_output_posix.h"

namespace bw::platform {
namespace {

volatile std::sig_atomic_t sizeChanged = 0;

void NoteSizeChange(int) { sizeChanged = 1; }

// The terminal's size; 80 by 25 for one that gives none.
picture::WindowSize TerminalSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return {size.ws_row, size.ws_col};
  }
  return {picture::CellGrid::kRows, picture::CellGrid::kColumns};
}

}  // namespace

bool TerminalTakesEscapes() {
  const char* const term = std::getenv("TERM");
  return TermTakesEscapes(term == nullptr ? std::nullopt : std::optional<std::string_view>(term));
}

// The screen is always 80 by 25, shown in the terminal's top-left corner; a
// change of the window's size (SIGWINCH) and a continue after a stop
// (SIGCONT, counted by the process services) are followed at the next
// presentation.
std::unique_ptr<Display> MakeTerminalDisplay() {
  struct sigaction action {};
  action.sa_handler = NoteSizeChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  return std::make_unique<TerminalPresenter>(
      TerminalSize(),
      [](const char* bytes, std::size_t count) { WriteAllIgnoringFailure(STDOUT_FILENO, bytes, count); },
      []() -> std::optional<picture::WindowSize> {
        if (sizeChanged == 0) return std::nullopt;
        sizeChanged = 0;
        return TerminalSize();
      },
      [seen = ContinuedCount()]() mutable {
        const int now = ContinuedCount();
        if (now == seen) return false;
        seen = now;
        return true;
      });
}

}  // namespace bw::platform
