#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "display/display.h"

namespace bw::platform {

/// Whether a terminal whose TERM is `term` (none when unset) takes escape
/// sequences: not when it is unset, empty or "dumb", the names a terminal
/// without cursor addressing goes by (an editor's shell buffer, a serial
/// line, cron's environment).
bool TermTakesEscapes(std::optional<std::string_view> term);

/// Whether the terminal that standard output is can show the screen in
/// place. Where it cannot, the run writes the stream of text that redirected
/// output gets instead, with no escape byte. The Windows console always can.
bool TerminalTakesEscapes();

/// The display on the terminal that standard output is: the grid shown in
/// its top-left corner, only what changed sent. Sends nothing until the
/// first presentation.
std::unique_ptr<Display> MakeTerminalDisplay();

}  // namespace bw::platform
