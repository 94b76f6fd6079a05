#include "core/run_error.h"

#include "core/call_site.h"

namespace bw {

void RaiseRunError(int code) { throw RunError{code, CurrentLocation()}; }

}  // namespace bw
