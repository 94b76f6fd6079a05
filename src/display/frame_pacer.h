#pragma once

#include <cstdint>
#include <functional>

namespace bw::platform {

/// When a display that keeps its cells in memory shows them: at most one
/// frame per kFrameInterval of the clock while drawing goes on, noticed within
/// a few operations, so that while a run draws faster than the screen can
/// show the frames between are never built. Both the terminal and the Windows
/// console display are paced by it.
class FramePacer {
 public:
  /// A monotonic time in microseconds.
  using Clock = std::function<std::int64_t()>;

  /// About 30 frames a second.
  static constexpr std::int64_t kFrameInterval = 33'333;
  /// The clock is read on every so many operations that leave something to
  /// show, not on each: drawing one line of the status screen takes a few.
  static constexpr int kOperationsPerClockReading = 8;

  explicit FramePacer(Clock clock);

  /// Called after each operation that leaves something to show: whether a
  /// frame is due now (the first one always is). When it is, the frame counts
  /// as shown at this clock reading, and the caller shows it.
  bool FrameDue() { return ++operations_ >= kOperationsPerClockReading && FrameDueNow(); }
  /// How many more FrameDue calls would come before the one that reads the
  /// clock, counted as made: a caller that leaves them out has the clock read
  /// at its next call, where it would have been read had it made them all.
  int LeaveOutUntilClockReading() {
    const int leftOut = operations_ < kOperationsPerClockReading ? kOperationsPerClockReading - 1 - operations_ : 0;
    operations_ += leftOut;
    return leftOut;
  }
  /// A frame is shown now whatever the pace (Flush, Detach, ShowCursor, the
  /// end): the interval starts again from a reading taken before it is built.
  void FrameOutOfTurn();

 private:
  /// FrameDue once the operations between clock readings have passed.
  bool FrameDueNow();
  void Shown(std::int64_t now);

  Clock clock_;
  int operations_ = 0;
  bool shownAny_ = false;
  std::int64_t lastShown_ = 0;
};

/// The host's monotonic clock (std::chrono::steady_clock), in microseconds.
FramePacer::Clock SteadyClock();

}  // namespace bw::platform
