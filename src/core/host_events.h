#pragma once

#include <csignal>

namespace bw {

/// Something that the screen must hear of although it comes from elsewhere:
/// a wait on another program about to begin, a stop asked for, or the
/// program continued after it was stopped.

/// What runs before a read waits on another program (a pipe or a named pipe
/// with nothing to give yet): the screen shows what it has drawn, so that the
/// line being waited on is on show during the wait. One at a time; null for none.
using BeforeWait = void (*)(void* context);
void SetBeforeWait(BeforeWait hook, void* context);
/// Runs the hook set, if any; a hook that itself comes to a wait is not run again.
void NoteWaitBegins();

/// A stop asked for (SIGTSTP) is carried out where the run can draw and
/// change the terminal safely, never inside the signal's handler: before a
/// block of a file is read (CarryOutRequestedStop), in a wait on another
/// program, at the key prompt.
/// First the screen shows what it has drawn with the shell's cursor below it
/// (BeforeStop), then the process services give the terminal back, stop the
/// program and take the terminal again once it is continued (Stopper).
using StopStep = void (*)(void* context);
/// What the screen does before a stop; one at a time, null for none.
void SetBeforeStop(StopStep hook, void* context);
/// The stop itself; one at a time, null for none (a stop asked for is then
/// only forgotten).
void SetStopper(StopStep stopper, void* context);
namespace detail {
/// Set by RequestStop, cleared as the stop is carried out.
inline volatile std::sig_atomic_t stopRequested = 0;
}  // namespace detail
/// Records that a stop is asked for. Safe inside a signal handler.
void RequestStop();
bool StopRequested();
/// Forgets a stop asked for; tests call it, as ClearTerminationRequest does.
void ForgetStopRequest();
/// Carries out a stop asked for: BeforeStop, then the Stopper. Stops asked
/// for before the program stopped are all answered by that one stop, as the
/// system drops the stop signals still pending when a process is continued.
/// Not run again from within itself (the screen's writes can come to a wait).
void CarryOutStop();
/// Whether CarryOutStop is under way.
bool StoppingNow();
/// Carries out a stop if one is asked for. Inline, as it runs before every
/// block read: a load. Not in the check between lines, whose slow path
/// must stay one that never returns (a throw), or every line would pay for
/// the call that could.
inline void CarryOutRequestedStop() {
  if (detail::stopRequested != 0) CarryOutStop();
}

/// Counts a continue after a stop (SIGCONT). Safe inside a signal handler.
void NoteContinued();
/// How many continues have been counted: a display that sees the count change
/// paints itself anew, since the shell drew over it while the program was stopped.
int ContinuedCount();

}  // namespace bw
