#pragma once

#include <memory>

#include "display/display.h"

namespace bw::platform {

/// The display on the terminal that standard output is: cells kept in memory,
/// only what changed sent, at a limited frame rate. Sends nothing until the
/// first operation on it.
std::unique_ptr<Display> MakeTerminalDisplay();

}  // namespace bw::platform
