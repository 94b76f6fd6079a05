#pragma once

#include <cstddef>

namespace bw::platform {

/// Writes all `count` bytes to the descriptor `descriptor`, over partial
/// writes, interruptions and a descriptor left non-blocking. A failure (the
/// terminal gone, a closed pipe, a full disk) ends the write unnoticed, and
/// errno is left as it was (DIR.SAV's writes, whose failures end the run, go
/// through WriteAllReportingFailure). With `failure` given, the errno of a
/// failing write is put there, unless it is EPIPE (a reader that went away).
/// A write that may wait (to a terminal, a pipe, a socket) is made in slices
/// that the descriptor shows room for, so that a request to terminate can end
/// the wait; `mayWait` false (a regular file, /dev/null) writes all at once.
void WriteAllIgnoringFailure(int descriptor, const char* bytes, std::size_t count, bool mayWait = true,
                             int* failure = nullptr);

/// Whether a write to `descriptor` may have to wait for a reader: false for a
/// regular file and for /dev/null, true for everything else (and when the
/// descriptor cannot be looked at). Asked once, when a sink is made.
bool WriteMayWait(int descriptor);

}  // namespace bw::platform
