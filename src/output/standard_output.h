#pragma once

#include <memory>

#include "output/byte_sink.h"

namespace bw::platform {

/// Standard output as a buffered byte sink, for the redirected route.
std::unique_ptr<ByteSink> MakeStandardOutputSink();

}  // namespace bw::platform
