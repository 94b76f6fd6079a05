#include "display/paced_terminal_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bw::platform {
namespace {

// A display on a hand-set clock that keeps each write it sends.
class PacedDisplayTest : public ::testing::Test {
 protected:
  PacedDisplayTest()
      : display_(std::make_unique<PacedTerminalDisplay>(
            25, 80,
            [this] {
              ++clockReadings_;
              return now_;
            },
            [this](const char* bytes, std::size_t count) { writes_.emplace_back(bytes, count); })) {}

  // Writes `count` different values into one field, as a run's counter does.
  void Count(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string text = std::to_string(next_++);
      display_->WriteCells(6, 44, text.data(), text.size());
    }
  }

  std::int64_t now_ = 1'000'000;
  int clockReadings_ = 0;
  int next_ = 100000;
  std::vector<std::string> writes_;
  std::unique_ptr<PacedTerminalDisplay> display_;
};

TEST_F(PacedDisplayTest, SendsNothingBeforeTheFirstOperation) {
  EXPECT_EQ(display_->Rows(), 25);
  EXPECT_EQ(display_->Columns(), 80);
  EXPECT_EQ(display_->StartCursor(), (CellPosition{1, 1}));
  display_->Flush();
  display_.reset();
  EXPECT_TRUE(writes_.empty());
  EXPECT_EQ(clockReadings_, 0);
}

TEST_F(PacedDisplayTest, SendsAtMostOneFrameAnIntervalWhileDrawingGoesOn) {
  Count(FramePacer::kOperationsPerClockReading);
  ASSERT_EQ(writes_.size(), 1u) << "the first frame goes out within a few operations";
  Count(1000);
  now_ += FramePacer::kFrameInterval - 1;
  Count(1000);
  EXPECT_EQ(writes_.size(), 1u) << "no frame before the interval has passed";
  now_ += 1;
  Count(FramePacer::kOperationsPerClockReading);
  ASSERT_EQ(writes_.size(), 2u) << "a frame within a few operations once it has";
  EXPECT_EQ(writes_[1], "\033[4D2015") << "the changed digits of the latest value, 102015, 100007 having been sent";
  EXPECT_LE(clockReadings_, 2 + 2008 / FramePacer::kOperationsPerClockReading)
      << "the clock is not read on every operation";
}

TEST_F(PacedDisplayTest, FlushDetachAndShowCursorSendAtOnce) {
  Count(1);
  EXPECT_TRUE(writes_.empty());
  display_->Flush();
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0], "\033[6;44H100000");
  display_->Flush();
  EXPECT_EQ(writes_.size(), 1u) << "nothing new, nothing sent";

  Count(1);
  display_->Detach({7, 1});
  ASSERT_EQ(writes_.size(), 2u);
  EXPECT_EQ(writes_[1], "\033[D1\033[7H") << "the changed digit of 100001, then the cursor for the report";
  Count(5);
  display_->Flush();
  EXPECT_EQ(writes_.size(), 2u) << "no cell is drawn after Detach";
  display_->ShowCursor({9, 1});
  ASSERT_EQ(writes_.size(), 3u);
  EXPECT_EQ(writes_[2], "\033[9H\033[?25h");
}

TEST_F(PacedDisplayTest, AFrameSentAtOnceStartsTheIntervalAgain) {
  Count(FramePacer::kOperationsPerClockReading);
  ASSERT_EQ(writes_.size(), 1u);
  now_ += FramePacer::kFrameInterval;
  Count(1);
  display_->Flush();
  ASSERT_EQ(writes_.size(), 2u);
  Count(1000);
  EXPECT_EQ(writes_.size(), 2u) << "the interval runs from the flushed frame, not from the first";
  now_ += FramePacer::kFrameInterval;
  Count(FramePacer::kOperationsPerClockReading);
  EXPECT_EQ(writes_.size(), 3u);
}

TEST_F(PacedDisplayTest, AnUnchangedScreenCostsNoClockReading) {
  const std::string text = "Reading";
  display_->WriteCells(6, 10, text.data(), text.size());
  display_->Flush();
  const int readings = clockReadings_;
  for (int i = 0; i < 1000; ++i) display_->WriteCells(6, 10, text.data(), text.size());
  EXPECT_EQ(clockReadings_, readings);
  EXPECT_EQ(writes_.size(), 1u);
}

// Held cells are asked for at the pace of the frames: due once within a few
// asks, then not before the interval has passed; each ask counts as an
// operation, and a due answer sends nothing by itself.
TEST_F(PacedDisplayTest, HeldCellsAreWantedWhenAFrameIsDue) {
  const auto ask = [this](int times) {
    int due = 0;
    for (int i = 0; i < times; ++i) {
      const Display::Pace pace = display_->HeldCellsPace();
      EXPECT_NE(pace, Display::Pace::kNow);
      due += pace == Display::Pace::kDue ? 1 : 0;
    }
    return due;
  };
  constexpr int kAsks = FramePacer::kOperationsPerClockReading;
  EXPECT_EQ(ask(kAsks - 1), 0);
  EXPECT_EQ(clockReadings_, 0) << "the clock is not read on every ask";
  EXPECT_EQ(ask(1), 1) << "the first frame is due within a few asks";
  EXPECT_TRUE(writes_.empty());
  now_ += FramePacer::kFrameInterval - 1;
  EXPECT_EQ(ask(1000), 0);
  now_ += 1;
  EXPECT_EQ(ask(kAsks), 1);
  Count(1);
  display_->Flush();
  ASSERT_EQ(writes_.size(), 1u) << "what is written when due goes out with the Flush";
  now_ += FramePacer::kFrameInterval - 1;
  EXPECT_EQ(ask(1000), 0) << "the interval runs from the flushed frame";
}

// A writer that leaves out the asks the display says it would answer without
// its clock finds frames due at the same held writes as one that asks after
// every write, with as many clock readings, for far fewer asks.
TEST(PacedDisplay, AsksLeftOutFindTheSameFramesDue) {
  std::int64_t now = 1'000'000;
  struct Writer {
    explicit Writer(std::int64_t& now)
        : display(
              25, 80,
              [this, &now] {
                ++clockReadings;
                return now;
              },
              [](const char*, std::size_t) {}) {}
    PacedTerminalDisplay display;
    int clockReadings = 0;
    int asks = 0;
    int leftOut = 0;
    std::vector<int> due;
    void HeldWrite(int index, bool leavesOut) {
      if (leftOut > 0) {
        --leftOut;
        return;
      }
      ++asks;
      if (display.HeldCellsPace() == Display::Pace::kDue) {
        due.push_back(index);
        display.Flush();
      } else if (leavesOut) {
        leftOut = display.HeldAsksToLeaveOut();
      }
    }
  };
  Writer everyTime(now);
  Writer leavingOut(now);
  constexpr int kHeldWrites = 20'000;
  for (int i = 0; i < kHeldWrites; ++i) {
    // Uneven steps of the clock, so that frames fall due at all points of the count.
    now += 300 + (i * 7919) % 1100;
    everyTime.HeldWrite(i, false);
    leavingOut.HeldWrite(i, true);
  }
  EXPECT_GT(everyTime.due.size(), 100u);
  EXPECT_EQ(leavingOut.due, everyTime.due);
  EXPECT_EQ(leavingOut.clockReadings, everyTime.clockReadings);
  EXPECT_EQ(everyTime.asks, kHeldWrites);
  EXPECT_LE(leavingOut.asks,
            kHeldWrites / FramePacer::kOperationsPerClockReading + 2 * static_cast<int>(everyTime.due.size()));
}

TEST_F(PacedDisplayTest, SendsWhatIsPendingWhenItGoes) {
  display_->Bell();
  display_.reset();
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0], "\a");
}

}  // namespace
}  // namespace bw::platform
