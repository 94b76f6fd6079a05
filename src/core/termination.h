#pragma once

#include <csignal>

namespace bw {

/// Thrown between lines when a terminating signal (SIGTERM, SIGHUP and the
/// others a run ends on) has arrived: the program then ends as at every end,
/// with status 128 + signal.
struct Termination {
  int signal = 0;
};

namespace detail {
/// The signal recorded, or 0; written by the signal handler.
inline volatile std::sig_atomic_t pendingSignal = 0;
/// Set by the signal handlers whenever there is something for the run to do
/// between lines (a request to terminate, a stop): the one flag the checks
/// read, so that a line costs a single load however many kinds there are.
inline volatile std::sig_atomic_t attention = 0;
/// What the checks do once `attention` is set: a stop is carried out, and a
/// request to terminate throws Termination.
void Attend();
}  // namespace detail

/// Records that `signal` asks the program to end. Safe inside a signal handler.
void RequestTermination(int signal);

/// The signal recorded by RequestTermination, or 0.
int PendingTermination();

/// Forgets a recorded request (and a stop asked for). The program never
/// calls it; tests do, so that each case starts without one.
void ClearTerminationRequest();

/// Throws Termination if a terminating signal has been recorded, and carries
/// out a stop asked for (RequestStop, core/host_events.h) first. Inline, as it
/// runs between every two lines and at every block read: a load.
inline void CheckTermination() {
  if (detail::attention != 0) detail::Attend();
}

}  // namespace bw
