#include "core/host_events.h"

namespace bw {
namespace {

volatile std::sig_atomic_t continued = 0;

// Sets `flag` for as long as it lives; reset on the way out too, as a request
// to terminate may end a step's own writes with a throw.
class Running {
 public:
  explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
  ~Running() { flag_ = false; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void RequestStop() { detail::stopRequested = 1; }

bool StopRequested() { return detail::stopRequested != 0; }

void ForgetStopRequest() { detail::stopRequested = 0; }

void NoteContinued() { continued = continued + 1; }

int ContinuedCount() { return continued; }

void HostEvents::NoteWaitBegins() {
  if (!beforeWait_ || inBeforeWait_) return;
  const Running running(inBeforeWait_);
  beforeWait_();
}

void HostEvents::CarryOutStop() {
  if (inStop_) return;
  const Running stopping(inStop_);
  if (beforeStop_) beforeStop_();
  // Forgotten just before the stop: a request that came while the screen was
  // shown is answered by this stop too.
  detail::stopRequested = 0;
  if (stopper_) stopper_();
}

}  // namespace bw
