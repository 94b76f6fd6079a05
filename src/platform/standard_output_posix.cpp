/*
 * Makes the sink for standard output's descriptor and hands its ownership to the caller.
 */
#include <unistd.h>

#include <memory>

#include "platform/descriptor_output_posix.h"
#include "platform/terminal.h"

namespace bw::platform {

std::unique_ptr<ByteSink> MakeStandardOutputSink() { return std::make_unique<DescriptorSink>(STDOUT_FILENO); }

}  // namespace bw::platform
