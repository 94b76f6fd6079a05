#include "core/termination.h"

#include <csignal>

namespace bw {
namespace {
volatile std::sig_atomic_t pendingSignal = 0;
}

void RequestTermination(int signal) {
  if (pendingSignal == 0) pendingSignal = signal;
}

void ClearTerminationRequest() { pendingSignal = 0; }

int PendingTermination() { return pendingSignal; }

void CheckTermination() {
  if (pendingSignal != 0) throw Termination{pendingSignal};
}

}  // namespace bw
