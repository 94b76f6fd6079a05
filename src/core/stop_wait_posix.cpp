#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <vector>

#include "core/host_events.h"
#include "core/stop_wait.h"
#include "core/termination.h"

namespace bw {

const std::vector<int>& EndingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> list = {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO};
#ifdef SIGPWR
    list.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    list.push_back(SIGSTKFLT);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    // Not constants: the C library keeps the lowest few for itself.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) list.push_back(signal);
#endif
    return list;
  }();
  return signals;
}

namespace {

// The signals a wait lets through: those that end the run, and the stop.
const sigset_t& WaitSignals() {
  static const sigset_t set = [] {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : EndingSignals()) sigaddset(&signals, signal);
    sigaddset(&signals, SIGTSTP);
    return signals;
  }();
  return set;
}

}  // namespace

bool WaitUnlessStopped(int descriptor, ReadyFor what, HostEvents* events) {
  const short wanted = what == ReadyFor::kReading ? POLLIN : POLLOUT;
  pollfd ready{descriptor, wanted, 0};
  // Ready now: no wait, nothing for a request to end.
  if (::poll(&ready, 1, 0) != 0) return true;
  // Only a read's wait has the run's events: a write's is inside the
  // screen's own output.
  if (what != ReadyFor::kReading) events = nullptr;
  // A read about to wait on another program: what is drawn is shown first.
  if (events != nullptr) events->NoteWaitBegins();

  // A stop is carried out only in a read's wait: a write's wait is inside
  // the screen's own output, which the stop's presentation must not enter;
  // the stop then comes at the next line.
  const bool mayStop = events != nullptr;
  for (;;) {
    sigset_t before;
    if (::sigprocmask(SIG_BLOCK, &WaitSignals(), &before) != 0) return PendingTermination() == 0;
    sigset_t during = before;
    for (const int signal : EndingSignals()) sigdelset(&during, signal);
    sigdelset(&during, SIGTSTP);
    bool isReady = false;
    while (PendingTermination() == 0 && (!mayStop || !StopRequested() || events->StoppingNow())) {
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
      if (events != nullptr) events->NoteWaitBegins();
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    // The stop comes with the signals let through again (its own among them,
    // raised once more), outside the wait; then the wait goes on, the screen
    // painted anew first.
    if (isReady || PendingTermination() != 0) return isReady;
    events->CarryOutStop();
    events->NoteWaitBegins();
  }
}

}  // namespace bw
