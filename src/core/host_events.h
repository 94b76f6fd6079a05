#pragma once

#include <csignal>

namespace bw {

/// Something that the screen must hear of although it comes from elsewhere:
/// a wait on another program about to begin, or the program continued after
/// it was stopped.

/// What runs before a read waits on another program (a pipe or a named pipe
/// with nothing to give yet): the screen shows what it has drawn, so that the
/// line being waited on is on show during the wait. One at a time; null for none.
using BeforeWait = void (*)(void* context);
void SetBeforeWait(BeforeWait hook, void* context);
/// Runs the hook set, if any; a hook that itself comes to a wait is not run again.
void NoteWaitBegins();

/// Counts a continue after a stop (SIGCONT). Safe inside a signal handler.
void NoteContinued();
/// How many continues have been counted: a display that sees the count change
/// paints itself anew, since the shell drew over it while the program was stopped.
int ContinuedCount();

}  // namespace bw
