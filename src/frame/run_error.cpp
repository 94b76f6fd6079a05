/*
 * Pairs an error code with the current call location and throws both.
 */
#include "frame/run_error.h"

#include "frame/call_site.h"

namespace bw {

void RaiseRunError(int code) { throw RunError{code, CurrentLocation()}; }

}  // namespace bw
