#pragma once

#include <cstddef>

namespace bw::platform {

/// Writes all `count` bytes to the descriptor `descriptor`, over partial
/// writes, interruptions and a descriptor left non-blocking. A failure (the
/// terminal gone, a closed pipe, a full disk) ends the write unnoticed, and
/// errno is left as it was (DIR.SAV's writes, whose failures end the run, go
/// through WriteAllReportingFailure).
void WriteAllIgnoringFailure(int descriptor, const char* bytes, std::size_t count);

}  // namespace bw::platform
