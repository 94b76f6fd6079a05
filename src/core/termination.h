#pragma once

#include <csignal>

namespace bw {

/// Thrown between lines when a terminating signal (SIGTERM, SIGHUP and the
/// others of EndingSignals, core/stop_wait.h) has arrived: the program then
/// ends as at every end, with status 128 + signal.
struct Termination {
  int signal = 0;
};

namespace detail {
/// The signal recorded, or 0; written by the signal handler.
inline volatile std::sig_atomic_t pendingSignal = 0;
[[noreturn]] void ThrowTermination();
}  // namespace detail

/// Records that `signal` asks the program to end. Safe inside a signal handler.
void RequestTermination(int signal);

/// The signal recorded by RequestTermination, or 0.
int PendingTermination();

/// Forgets a recorded request. The program never calls it; tests do, so that
/// each case starts without one.
void ClearTerminationRequest();

/// Throws Termination if a terminating signal has been recorded. Inline, as it
/// runs between every two lines and at every block read: a load.
inline void CheckTermination() {
  if (detail::pendingSignal != 0) detail::ThrowTermination();
}

}  // namespace bw
