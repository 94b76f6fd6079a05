/*
 * Keeps one signal number, 0 for none, which a handler records and the run polls.
 */
#include "core/termination.h"

namespace bw {

void RequestTermination(int signal) {
  // The first signal wins: a SIGHUP after a SIGTERM does not replace it.
  if (detail::pendingSignal == 0) detail::pendingSignal = signal;
}

void ClearTerminationRequest() { detail::pendingSignal = 0; }

int PendingTermination() { return detail::pendingSignal; }

void detail::ThrowTermination() { throw Termination{detail::pendingSignal}; }

}  // namespace bw
