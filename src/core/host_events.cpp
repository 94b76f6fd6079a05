#include "core/host_events.h"

namespace bw {
namespace {

BeforeWait beforeWait = nullptr;
void* beforeWaitContext = nullptr;
bool inBeforeWait = false;
volatile std::sig_atomic_t continued = 0;
StopStep beforeStop = nullptr;
void* beforeStopContext = nullptr;
StopStep stopper = nullptr;
void* stopperContext = nullptr;
bool inStop = false;

}  // namespace

void SetBeforeWait(BeforeWait hook, void* context) {
  beforeWait = hook;
  beforeWaitContext = context;
}

void NoteWaitBegins() {
  if (beforeWait == nullptr || inBeforeWait) return;
  // Reset on the way out too: a stop request may end the hook's own writes.
  struct Running {
    Running() { inBeforeWait = true; }
    ~Running() { inBeforeWait = false; }
  } running;
  beforeWait(beforeWaitContext);
}

void SetBeforeStop(StopStep hook, void* context) {
  beforeStop = hook;
  beforeStopContext = context;
}

void SetStopper(StopStep hook, void* context) {
  stopper = hook;
  stopperContext = context;
}

void RequestStop() { detail::stopRequested = 1; }

bool StopRequested() { return detail::stopRequested != 0; }

void ForgetStopRequest() { detail::stopRequested = 0; }

void CarryOutStop() {
  if (inStop) return;
  struct Stopping {
    Stopping() { inStop = true; }
    ~Stopping() { inStop = false; }
  } stopping;
  if (beforeStop != nullptr) beforeStop(beforeStopContext);
  // Forgotten just before the stop: a request that came while the screen was
  // shown is answered by this stop too.
  detail::stopRequested = 0;
  if (stopper != nullptr) stopper(stopperContext);
}

bool StoppingNow() { return inStop; }

void NoteContinued() { continued = continued + 1; }

int ContinuedCount() { return continued; }

}  // namespace bw
