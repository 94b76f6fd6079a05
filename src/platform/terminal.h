#pragma once

#include <memory>

#include "platform/display.h"

namespace bw::platform {

/// The display on the terminal that standard output is: cells kept in memory,
/// only what changed sent, at a limited frame rate. Sends nothing until the
/// first operation on it.
std::unique_ptr<Display> MakeTerminalDisplay();

/// Standard output as a buffered byte sink, for the redirected route.
std::unique_ptr<ByteSink> MakeStandardOutputSink();

}  // namespace bw::platform
