#pragma once

#include <vector>

namespace bw {

class HostEvents;

/// What a descriptor is waited for.
enum class ReadyFor { kReading, kWriting };

/// The signals whose default action would end the program and that end a run
/// cleanly instead, as a request to terminate: SIGTERM, SIGHUP, SIGUSR1,
/// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO and, where the host
/// has them, SIGPWR, SIGSTKFLT and SIGRTMIN to SIGRTMAX. Not the faults
/// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT), which keep
/// their default action; nor SIGINT and SIGQUIT, which a run ignores; nor
/// SIGPIPE and SIGXFSZ, which it ignores so that the write fails instead.
const std::vector<int>& EndingSignals();

/// Waits until `descriptor` can be read or written without blocking, or until
/// a request to terminate (RequestTermination) has been recorded. The
/// ending signals and SIGTSTP are held off from the look at the requests
/// until the wait begins, and let through only inside it, so a signal that
/// comes just before the wait ends it as surely as one that comes during it.
/// A read's wait runs `events`' hook before a wait as it begins and after
/// each signal, and carries out a stop asked for (SIGTSTP) through them,
/// then goes on; a write's wait (the screen's own output) takes no events
/// and leaves a stop to the next line, as does a read's wait without them.
/// True when the descriptor is ready (or the wait itself failed: the call that
/// follows then shows the failure); false when a request ended the wait.
/// A descriptor that is ready at once counts as ready even after a request,
/// so the closing writes of a run that was asked to end still reach a
/// terminal that takes them.
/// SIGINT is ignored during a run. Only the POSIX build has it; the Windows
/// twins wait in their own way.
bool WaitUnlessStopped(int descriptor, ReadyFor what, HostEvents* events = nullptr);

}  // namespace bw
