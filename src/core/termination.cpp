#include "core/termination.h"

#include "core/host_events.h"

namespace bw {

void RequestTermination(int signal) {
  if (detail::pendingSignal == 0) detail::pendingSignal = signal;
  detail::attention = 1;
}

void ClearTerminationRequest() {
  detail::pendingSignal = 0;
  ForgetStopRequest();
  detail::attention = 0;
}

int PendingTermination() { return detail::pendingSignal; }

void detail::Attend() {
  // Cleared before the flags are read: a signal from now on sets it again,
  // so none is missed, at worst one is looked at twice.
  attention = 0;
  if (StopRequested()) CarryOutStop();
  if (pendingSignal != 0) {
    // Every later check throws too, as the end of the run goes on.
    attention = 1;
    throw Termination{pendingSignal};
  }
}

}  // namespace bw
