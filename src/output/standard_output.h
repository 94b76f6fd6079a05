#pragma once

#include <memory>

#include "output/byte_sink.h"

namespace bw::platform {

/// Standard output as a buffered byte sink, for the redirected route.
std::unique_ptr<ByteSink> MakeStandardOutputSink();

/// Standard error as a byte sink of the same kind, for lines meant for people.
std::unique_ptr<ByteSink> MakeStandardErrorSink();

/// `standardOutput` for the redirected route on a terminal (one that takes no
/// escape sequences): a TerminalTextSink over it, for the character set of
/// the user's locale, so that a list's bytes cannot drive the terminal. On
/// Windows, whose console always takes the grid route, `standardOutput` as it
/// is.
std::unique_ptr<ByteSink> MakeTerminalTextSink(std::unique_ptr<ByteSink> standardOutput);

}  // namespace bw::platform
