#include "process/process.h"

namespace bw::platform {
namespace {

// Each round of the busy pause stores here; a volatile store cannot be left
// out, so the compiler keeps every round.
volatile int pauseRound = 0;

}  // namespace

void Process::BusyPause() {
  for (int outer = 0; outer < 200; ++outer) {
    for (int inner = 0; inner < 1000; ++inner) pauseRound = inner;
  }
}

}  // namespace bw::platform
