// The program's console and status screen against the reference console of
// tests/support, which follows the screen's rules byte by byte and shares no
// code with the program. Both start from the same random state (a screen of
// junk, the cursor anywhere, on row 25 among them) on the same route: the
// display, a display that holds cells for its frames (a frame due at a
// random rhythm), or redirected standard output through a buffer of random
// size. Then random sequences of status, line and count fields, the pass's
// calls for a line, and plain Console calls go to both, some of them
// bringing the cursor to column 81 or row 25, the output column past 80,
// or following a form feed or a scroll. After every call both must have
// failed (or not) with the same code at the same step, and show the same
// cursor, bells and standard-output writes, and the same cells (on the
// paced display once its last frame has been drawn at the end).

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "support/console_pair.h"

namespace bw::fuzz {
namespace {

using testing::ConsolePair;
using testing::ConsoleStart;
using testing::Route;

constexpr Step kSteps[] = {Step::kReading, Step::kChecking, Step::kType1, Step::kType2, Step::kWriting};
constexpr Route kRoutes[] = {Route::kDisplay, Route::kPacedDisplay, Route::kRedirected};

// The lengths where a field or a line just fits or just does not, where the
// numbers kept ready end, and where a line starts to scroll.
constexpr std::size_t kEdgeLengths[] = {0,  1,  19,  20,  21,  55,   56,   57,   75,   76,   77,   79,
                                        80, 81, 159, 160, 161, 1023, 1024, 1025, 1360, 1361, 1500, 2500};

float PickNumber(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
      return static_cast<float>(input.ConsumeIntegralInRange<int>(0, 2000));
    case 1:
      return static_cast<float>(input.ConsumeIntegralInRange<int>(1020, 1030));
    case 2:
      return static_cast<float>(input.ConsumeIntegralInRange<int>(9999990, 16777216));
    case 3:
      return -static_cast<float>(input.ConsumeIntegralInRange<int>(0, 1100));
    case 4: {
      // The values the rules' table shows.
      constexpr float kShown[] = {0.5f, 123.456f, 0.0000001f, 0.00000015f, 0.01234567f, 12345678.0f, -0.0f};
      return input.PickValueInArray(kShown);
    }
    default: {
      const float value = input.ConsumeFloatingPoint<float>();
      return std::isfinite(value) ? value : 0.0f;
    }
  }
}

std::string PickText(FuzzedDataProvider& input, std::size_t most) {
  std::size_t length = 0;
  switch (input.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
      length = input.PickValueInArray(kEdgeLengths);
      break;
    case 1:
      length = input.ConsumeIntegralInRange<std::size_t>(0, 3000);
      break;
    case 2:
      // As short as a count, to land on or beside one.
      length = input.ConsumeIntegralInRange<std::size_t>(1, 8);
      break;
    default:
      length = input.ConsumeIntegralInRange<std::size_t>(0, 120);
      break;
  }
  length = std::min(length, most);
  std::string text;
  const int kind = input.ConsumeIntegralInRange<int>(0, 3);
  if (kind == 0) {
    // Bytes as they come, control bytes and all.
    text = input.ConsumeBytesAsString(length);
  } else {
    const char first = static_cast<char>(input.ConsumeIntegralInRange<int>(0x20, 0x7E));
    for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(first + i % 26));
    // A few bytes put in at random places: tabs, or any control byte.
    const int extra = kind == 1 ? 0 : input.ConsumeIntegralInRange<int>(1, 4);
    for (int i = 0; i < extra && !text.empty(); ++i) {
      const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, text.size() - 1);
      text[at] = kind == 2 ? '\t' : static_cast<char>(input.ConsumeIntegralInRange<int>(0, 0x1F));
    }
  }
  return text;
}

// A cursor placement anywhere, off the screen too; near the cursor; or on
// or beside the cells of the last plain print, to write over what it left.
void MoveSomewhere(ConsolePair& pair, FuzzedDataProvider& input, reference::Place printedAt) {
  switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      const int row = input.ConsumeIntegralInRange<int>(-1, 27);
      pair.MoveCursor(row, input.ConsumeIntegralInRange<int>(-1, 82));
      break;
    }
    case 1: {
      const reference::Place cursor = pair.Model().Cursor();
      const int row = cursor.row + input.ConsumeIntegralInRange<int>(-1, 1);
      pair.MoveCursor(row, cursor.column + input.ConsumeIntegralInRange<int>(-20, 3));
      break;
    }
    default:
      pair.MoveCursor(printedAt.row, printedAt.column + input.ConsumeIntegralInRange<int>(-8, 8));
      break;
  }
}

// Calls that leave the console in one of the states a run can reach.
void ReachState(ConsolePair& pair, FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 4)) {
    case 0: {
      // A full row: the cursor at column 81.
      const int row = input.ConsumeIntegralInRange<int>(1, 25);
      const int column = input.ConsumeIntegralInRange<int>(1, 80);
      pair.MoveCursor(row, column);
      pair.PrintText(std::string(static_cast<std::size_t>(81 - column), 'f'), false);
      break;
    }
    case 1:
      pair.MoveCursor(25, input.ConsumeIntegralInRange<int>(1, 80));
      break;
    case 2:
      // The output column past 80 (on the display, a text that wraps).
      pair.PrintText(std::string(input.ConsumeIntegralInRange<std::size_t>(81, 200), 'o'), false);
      break;
    case 3:
      pair.PrintText(input.ConsumeBool() ? "\f" : "x\fy", input.ConsumeBool());
      break;
    default:
      pair.MoveCursor(24, input.ConsumeIntegralInRange<int>(1, 80));
      pair.PrintText("s", true);
      break;
  }
}

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  using namespace bw::fuzz;
  FuzzedDataProvider input(data, size);
  const Route route = input.PickValueInArray(kRoutes);
  ConsoleStart start;
  start.cursor.row = input.ConsumeIntegralInRange<int>(1, 25);
  start.cursor.column = input.ConsumeIntegralInRange<int>(1, 80);
  for (int row = 1; row <= 25; ++row) start.rows.push_back(std::string(80, static_cast<char>('a' + row % 26)));
  start.capacity = input.ConsumeBool() ? 64 * 1024 : input.ConsumeIntegralInRange<std::size_t>(1, 400);
  start.framesDue = input.ConsumeBool();
  ConsolePair pair(route, start);
  float read = 0.0f;
  float deleted = 0.0f;
  // Where the last plain print started.
  reference::Place printedAt = start.cursor;

  for (int step = 0; step < 48 && input.remaining_bytes() > 0 && !pair.Failed(); ++step) {
    switch (input.ConsumeIntegralInRange<int>(0, 12)) {
      case 0:
        MoveSomewhere(pair, input, printedAt);
        break;
      case 1: {
        const std::string text = PickText(input, 400);
        printedAt = pair.Model().Cursor();
        pair.PrintText(text, input.ConsumeBool());
        break;
      }
      case 2:
        printedAt = pair.Model().Cursor();
        pair.PrintNumber(PickNumber(input));
        break;
      case 3:
        pair.ClearScreen();
        break;
      case 4:
        pair.ShowStatus(input.PickValueInArray(kSteps));
        break;
      case 5: {
        const std::string line = PickText(input, 3000);
        pair.ShowLine(
            input.ConsumeIntegralInRange<int>(0, 3) != 0 ? static_cast<float>(line.size()) : PickNumber(input), line);
        break;
      }
      case 6:
        pair.ShowDeleted(PickNumber(input));
        break;
      case 7: {
        const float linesRead = input.ConsumeBool() ? read : PickNumber(input);
        const float linesDeleted = input.ConsumeBool() ? deleted : PickNumber(input);
        pair.ShowSummary(linesRead, linesDeleted);
        break;
      }
      case 8:
        pair.ShowFrame();
        break;
      case 9:
        ReachState(pair, input);
        break;
      case 10: {
        // A short print on or beside the cells the last one left, held
        // ones among them.
        const int column = printedAt.column + input.ConsumeIntegralInRange<int>(-3, 8);
        pair.MoveCursor(printedAt.row, column);
        if (input.ConsumeBool()) {
          pair.PrintNumber(static_cast<float>(input.ConsumeIntegralInRange<int>(0, 20000)));
        } else {
          const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, 8);
          pair.PrintText(std::string(length, static_cast<char>(input.ConsumeIntegralInRange<int>('A', 'Z'))),
                         input.ConsumeBool());
        }
        break;
      }
      default: {
        // One line of the pass: read, shown, then checked, written or left out.
        const std::string line = PickText(input, 3000);
        pair.ShowStatus(Step::kReading);
        read += 1.0f;
        pair.ShowLine(static_cast<float>(line.size()), line);
        const int then = input.ConsumeIntegralInRange<int>(0, 2);
        if (then != 0) pair.ShowStatus(Step::kChecking);
        if (then == 2) {
          pair.ShowStatus(input.ConsumeBool() ? Step::kType1 : Step::kType2);
          deleted += 1.0f;
          pair.ShowDeleted(deleted);
        } else {
          pair.ShowStatus(Step::kWriting);
        }
        break;
      }
    }
    const std::string difference = pair.Difference();
    BW_REQUIRE(difference.empty(), "the same as the reference console",
               "after step " + std::to_string(step + 1) + " " + difference);
  }
  pair.Finish();
  const std::string difference = pair.Difference();
  BW_REQUIRE(difference.empty(), "the same as the reference console at the end", difference);
  return 0;
}
