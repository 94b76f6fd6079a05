#include "screen/frame_pacer.h"

#include <chrono>
#include <utility>

namespace bw {

FramePacer::FramePacer(Clock clock) : clock_(std::move(clock)) {}

bool FramePacer::DueNow() {
  ticksToReading_ = kTicksPerClockReading;
  const std::int64_t now = clock_();
  if (shownAny_ && now - lastShown_ < kFrameInterval) return false;
  shownAny_ = true;
  lastShown_ = now;
  return true;
}

void FramePacer::ShownOutOfTurn() {
  shownAny_ = true;
  lastShown_ = clock_();
  ticksToReading_ = kTicksPerClockReading;
}

// A lambda rather than a plain function: a std::function that holds a function
// pointer needs the pointer type's RTTI, and with the C++ runtime linked in
// that costs the program about 100 KB of resident set.
FramePacer::Clock SteadyClock() {
  return [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

}  // namespace bw
