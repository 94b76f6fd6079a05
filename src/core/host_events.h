#pragma once

#include <csignal>
#include <functional>
#include <utility>

namespace bw {

/// Something that the screen must hear of although it comes from elsewhere:
/// a wait on another program about to begin, a stop asked for, or the
/// program continued after it was stopped.
///
/// What a signal's handler records is kept here, as flags: a handler can
/// reach nothing else, and does nothing more. What the run does about it is
/// a HostEvents, which the program frame makes, fills and hands to the seams
/// that wait and stop.

namespace detail {
/// Set by RequestStop, cleared as the stop is carried out.
inline volatile std::sig_atomic_t stopRequested = 0;
}  // namespace detail
/// Records that a stop is asked for. Safe inside a signal handler.
void RequestStop();
bool StopRequested();
/// Forgets a stop asked for; tests call it, as ClearTerminationRequest does.
void ForgetStopRequest();

/// Counts a continue after a stop (SIGCONT). Safe inside a signal handler.
void NoteContinued();
/// How many continues have been counted: a display that sees the count change
/// paints itself anew, since the shell drew over it while the program was stopped.
int ContinuedCount();

/// What the run does before a read waits on another program, and how it
/// carries out a stop asked for. The program frame makes one for the run,
/// sets its steps (the screen's, the process services') and hands it to the
/// file-system seam and the process services, which call it at the points
/// where drawing and changing the terminal are safe; never from a signal's
/// handler.
class HostEvents {
 public:
  using Step = std::function<void()>;

  /// What runs before a read waits on another program (a pipe or a named
  /// pipe with nothing to give yet): the screen shows what it has drawn, so
  /// that the line being waited on is on show during the wait. Empty for none.
  void SetBeforeWait(Step hook) { beforeWait_ = std::move(hook); }
  /// Runs the hook set, if any; a hook that itself comes to a wait is not run again.
  void NoteWaitBegins();

  /// A stop asked for (SIGTSTP) is carried out where the run can draw and
  /// change the terminal safely: before a block of a file is read
  /// (CarryOutRequestedStop), in a wait on another program, at the key prompt.
  /// First the screen shows what it has drawn with the shell's cursor below
  /// it (the step before the stop), then the process services give the
  /// terminal back, stop the program and take the terminal again once it is
  /// continued (the stopper).
  /// What the screen does before a stop; empty for none.
  void SetBeforeStop(Step hook) { beforeStop_ = std::move(hook); }
  /// The stop itself; empty for none (a stop asked for is then only forgotten).
  void SetStopper(Step stopper) { stopper_ = std::move(stopper); }
  /// Carries out a stop asked for: the step before the stop, then the
  /// stopper. Stops asked for before the program stopped are all answered by
  /// that one stop, as the system drops the stop signals still pending when a
  /// process is continued. Not run again from within itself (the screen's
  /// writes can come to a wait).
  void CarryOutStop();
  /// Whether CarryOutStop is under way.
  bool StoppingNow() const { return inStop_; }

 private:
  Step beforeWait_;
  Step beforeStop_;
  Step stopper_;
  bool inBeforeWait_ = false;
  bool inStop_ = false;
};

/// Carries out a stop through `events` if one is asked for; with no events
/// (a seam made without them, in a test) the request stays for one that has
/// them. Inline, as it runs before every block read: a load. Not in the check
/// between lines, whose slow path must stay one that never returns (a throw),
/// or every line would pay for the call that could.
inline void CarryOutRequestedStop(HostEvents* events) {
  if (detail::stopRequested != 0 && events != nullptr) events->CarryOutStop();
}

}  // namespace bw
