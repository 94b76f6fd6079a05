#pragma once

#include <cstdint>
#include <functional>

namespace bw {

/// When the display console presents its grid while drawing goes on: at most
/// one frame per kFrameInterval of the clock, noticed within
/// kTicksPerClockReading ticks of falling due. The console ticks it once for
/// every line it shows, so a due frame is shown within that many lines and
/// the frames between are never built.
class FramePacer {
 public:
  /// A monotonic time in microseconds.
  using Clock = std::function<std::int64_t()>;

  /// About 30 frames a second.
  static constexpr std::int64_t kFrameInterval = 33'333;
  /// The clock is read on every so many ticks, not on each.
  static constexpr int kTicksPerClockReading = 16;

  explicit FramePacer(Clock clock);

  /// Whether a frame is due now (the first one always is). When it is, the
  /// frame counts as shown at this clock reading, and the caller shows it.
  bool Tick() {
    if (--ticksToReading_ > 0) return false;
    return DueNow();
  }
  /// A frame is shown now whatever the pace (before a wait, at the end): the
  /// interval starts again from here.
  void ShownOutOfTurn();

 private:
  bool DueNow();

  Clock clock_;
  int ticksToReading_ = 1;
  bool shownAny_ = false;
  std::int64_t lastShown_ = 0;
};

/// The host's monotonic clock (std::chrono::steady_clock), in microseconds.
FramePacer::Clock SteadyClock();

}  // namespace bw
