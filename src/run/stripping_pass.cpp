/*
 * Runs the loop template on the abstract StatusView, so views are called virtually.
 */
#include "run/stripping_pass.h"

#include "run/stripping_pass_loop.h"

namespace bw {

PassCounts RunStrippingPass(TextFiles& files, StatusView& view) { return RunStrippingPassOn(files, view); }

}  // namespace bw
