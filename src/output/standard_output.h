#pragma once

#include <memory>

#include "output/byte_sink.h"

namespace bw::platform {

/// Standard output as a buffered byte sink, for the redirected route.
std::unique_ptr<ByteSink> MakeStandardOutputSink();

/// Standard error as a byte sink of the same kind, for lines meant for people.
std::unique_ptr<ByteSink> MakeStandardErrorSink();

}  // namespace bw::platform
