#pragma once

namespace bw {

/// What a descriptor is waited for.
enum class ReadyFor { kReading, kWriting };

/// Waits until `descriptor` can be read or written without blocking, or until
/// a request to terminate (RequestTermination) has been recorded. The
/// terminating signals are held off from the look at the request until the
/// wait begins, and let through only inside it, so a signal that comes just
/// before the wait ends it as surely as one that comes during it.
/// True when the descriptor is ready (or the wait itself failed: the call that
/// follows then shows the failure); false when a request ended the wait.
/// A descriptor that is ready at once counts as ready even after a request,
/// so the closing writes of a run that was asked to end still reach a
/// terminal that takes them.
/// The signals are SIGTERM and SIGHUP (SIGINT is ignored during a run). Only
/// the POSIX build has it; the Windows twins wait in their own way.
bool WaitUnlessStopped(int descriptor, ReadyFor what);

}  // namespace bw
