#include <poll.h>
#include <signal.h>

#include <cerrno>

#include "core/host_events.h"
#include "core/stop_wait.h"
#include "core/termination.h"

namespace bw {

bool WaitUnlessStopped(int descriptor, ReadyFor what) {
  const short events = what == ReadyFor::kReading ? POLLIN : POLLOUT;
  pollfd ready{descriptor, events, 0};
  // Ready now: no wait, nothing for a request to end.
  if (::poll(&ready, 1, 0) != 0) return true;
  // A read about to wait on another program: what is drawn is shown first.
  if (what == ReadyFor::kReading) NoteWaitBegins();

  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  sigset_t before;
  if (::sigprocmask(SIG_BLOCK, &stops, &before) != 0) return PendingTermination() == 0;
  sigset_t during = before;
  sigdelset(&during, SIGTERM);
  sigdelset(&during, SIGHUP);
  bool isReady = false;
  while (PendingTermination() == 0) {
    ready.revents = 0;
    const int count = ::ppoll(&ready, 1, nullptr, &during);
    // Readiness, a hang-up or an error all let the read or write go on, which
    // then returns at once with data, the end or the failure.
    if (count > 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
      isReady = true;
      break;
    }
    // A signal broke the wait (a continue after a stop, say): the screen
    // may need painting again before the wait goes on.
    if (what == ReadyFor::kReading) NoteWaitBegins();
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return isReady;
}

}  // namespace bw
