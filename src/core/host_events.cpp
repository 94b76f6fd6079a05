#include "core/host_events.h"

namespace bw {
namespace {

BeforeWait beforeWait = nullptr;
void* beforeWaitContext = nullptr;
bool inBeforeWait = false;
volatile std::sig_atomic_t continued = 0;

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

void NoteContinued() { continued = continued + 1; }

int ContinuedCount() { return continued; }

}  // namespace bw
