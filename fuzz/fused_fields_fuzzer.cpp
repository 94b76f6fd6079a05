// The status screen's fused Console operations against the general sequence
// of Console calls they stand for. Two consoles of the same random size, on
// the same route, start from the same random state (a screen of junk, the
// cursor anywhere, at column 81 or on the last row, an output column past the
// row's end, after a form feed or a scroll) and a byte sink with a random
// buffer size; then random status, line and count fields go to one through
// the StatusScreen and to the other as the separate calls, each noted with its
// call site. Both must leave the same cells, cursor, bells, bytes and
// standard-output writes, and fail (or not) with the same code at the same
// call site.
//
// On the display route the fused side's display may be paced: it says at
// random whether held cells are wanted now, later or with a frame due. Its
// cells then lag behind while held, and must be the same once the report's
// bypass or the end has drawn what was held.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/call_site.h"
#include "fakes/memory_display.h"
#include "fuzz_check.h"
#include "output/buffered_sink.h"
#include "screen/console.h"
#include "screen/status_screen.h"

namespace bw::fuzz {
namespace {

constexpr Step kSteps[] = {Step::kReading, Step::kChecking, Step::kType1, Step::kType2, Step::kWriting};

// One side: a display, a sink whose host writes are kept, a console.
struct Side {
  Side(int columns, int rows, platform::CellPosition start, bool toDisplay, std::size_t capacity)
      : display(columns, rows, start),
        sink([this](const char* bytes, std::size_t count) { writes.emplace_back(bytes, count); }, capacity),
        console(display, sink, toDisplay) {}

  std::vector<std::string> writes;
  platform::MemoryDisplay display;
  platform::BufferedSink sink;
  Console console;
};

// What a call left: the RunError's code and the call site it names, or 0 and
// the site noted last.
struct Outcome {
  int code = 0;
  std::uint16_t site = 0;
};

template <typename Action>
Outcome Run(Action action) {
  Outcome outcome;
  try {
    action();
  } catch (const RunError& error) {
    outcome.code = CodeNumber(error.code);
    outcome.site = error.location.offset;
    return outcome;
  }
  outcome.site = CurrentLocation().offset;
  return outcome;
}

// The status screen's operations as the separate Console calls, each noted.
void StatusSteps(Console& c, std::string_view word) {
  NoteCall(CallSite::kStatusBlankMove);
  c.MoveCursor(6, 10);
  NoteCall(CallSite::kStatusBlankPrint);
  c.PrintText(std::string(20, ' '), true);
  NoteCall(CallSite::kStatusWordMove);
  c.MoveCursor(6, 10);
  NoteCall(CallSite::kStatusWordPrint);
  c.PrintText(word, true);
}

// The number through NumberText, not through any shortcut of PrintNumber.
void NumberSteps(Console& c, float value) { c.PrintText(NumberText(value) + " ", false); }

void LineSteps(Console& c, float length, std::string_view line) {
  NoteCall(CallSite::kLineBlankMove);
  c.MoveCursor(8, 1);
  NoteCall(CallSite::kLineBlankPrint);
  c.PrintText(std::string(80, ' '), false);
  NoteCall(CallSite::kLineLengthMove);
  c.MoveCursor(6, 43);
  NoteCall(CallSite::kLineLengthPrint);
  NumberSteps(c, length);
  NoteCall(CallSite::kLineTextMove);
  c.MoveCursor(8, 1);
  NoteCall(CallSite::kLineTextPrint);
  c.PrintText(line, false);
}

void DeletedSteps(Console& c, float count) {
  NoteCall(CallSite::kDeletedMove);
  c.MoveCursor(6, 67);
  NoteCall(CallSite::kDeletedPrint);
  NumberSteps(c, count);
}

float PickNumber(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return static_cast<float>(input.ConsumeIntegralInRange<int>(0, 400));
    case 1:
      return static_cast<float>(input.ConsumeIntegralInRange<int>(9999990, 16777216));
    case 2:
      return -static_cast<float>(input.ConsumeIntegralInRange<int>(0, 20));
    default:
      return input.ConsumeFloatingPoint<float>();
  }
}

std::string PickLine(FuzzedDataProvider& input) {
  if (input.ConsumeIntegralInRange<int>(0, 15) == 0) {
    // Long enough to wrap over many rows and scroll.
    return std::string(static_cast<std::size_t>(input.ConsumeIntegralInRange<int>(81, 1500)),
                       static_cast<char>(input.ConsumeIntegralInRange<int>(0x20, 0x7E)));
  }
  std::string line = input.ConsumeRandomLengthString(120);
  // Mostly plain text, which takes the fused paths; some with tabs, which
  // the held line field takes too where they keep the line on its row.
  if (input.ConsumeBool()) {
    const bool tabs = input.ConsumeBool();
    for (char& byte : line) {
      if (static_cast<unsigned char>(byte) < 0x20) byte = tabs ? '\t' : static_cast<char>(byte + 0x40);
    }
  }
  return line;
}

void RequireSame(const Side& fused, const Side& steps, const char* what, bool cellsHeld = false) {
  if (!cellsHeld) BW_REQUIRE(fused.display.Screen() == steps.display.Screen(), "the same cells", what);
  BW_REQUIRE(fused.console.Cursor() == steps.console.Cursor(), "the same cursor", what);
  BW_REQUIRE(fused.display.Bells() == steps.display.Bells(), "the same bells", what);
  BW_REQUIRE(fused.writes == steps.writes, "the same standard-output writes", what);
}

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  using namespace bw::fuzz;
  FuzzedDataProvider input(data, size);
  // Small consoles too, where fields wrap, rows scroll and moves fail.
  const int rows = input.ConsumeBool() ? 25 : input.ConsumeIntegralInRange<int>(1, 30);
  const int columns = input.ConsumeBool() ? 80 : input.ConsumeIntegralInRange<int>(1, 100);
  const platform::CellPosition start{input.ConsumeIntegralInRange<int>(1, rows),
                                     input.ConsumeIntegralInRange<int>(1, columns)};
  const bool toDisplay = input.ConsumeBool();
  const std::size_t capacity = input.ConsumeBool() ? platform::BufferedSink::kDefaultCapacity
                                                   : input.ConsumeIntegralInRange<std::size_t>(1, 300);
  Side fused(columns, rows, start, toDisplay, capacity);
  Side steps(columns, rows, start, toDisplay, capacity);
  for (int row = 1; row <= rows; ++row) {
    const std::string junk(static_cast<std::size_t>(columns), static_cast<char>('a' + row % 26));
    fused.display.SetRow(row, junk);
    steps.display.SetRow(row, junk);
  }
  StatusScreen screen(fused.console);
  const bool paced = toDisplay && input.ConsumeBool();
  if (paced) {
    fused.display.SetPace([&input] {
      switch (input.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
          return platform::Display::Pace::kDue;
        case 1:
          return platform::Display::Pace::kNow;
        default:
          return platform::Display::Pace::kLater;
      }
    });
  }
  bool failed = false;

  for (int step = 0; step < 48 && input.remaining_bytes() > 0; ++step) {
    Outcome a;
    Outcome b;
    const char* what = "";
    switch (input.ConsumeIntegralInRange<int>(0, 9)) {
      case 0: {
        // A start state of its own, made the same on both sides.
        const int row = input.ConsumeIntegralInRange<int>(1, rows);
        const int column = input.ConsumeIntegralInRange<int>(1, columns);
        const std::string text = input.ConsumeRandomLengthString(200);
        const bool endLine = input.ConsumeBool();
        what = "a move and a print";
        a = Run([&] {
          fused.console.MoveCursor(row, column);
          fused.console.PrintText(text, endLine);
        });
        b = Run([&] {
          steps.console.MoveCursor(row, column);
          steps.console.PrintText(text, endLine);
        });
        break;
      }
      case 1: {
        const Step word = input.PickValueInArray(kSteps);
        what = "ShowStatus";
        a = Run([&] { screen.ShowStatus(word); });
        b = Run([&] { StatusSteps(steps.console, StepWord(word)); });
        break;
      }
      case 2: {
        const float count = PickNumber(input);
        what = "ShowDeleted";
        a = Run([&] { screen.ShowDeleted(count); });
        b = Run([&] { DeletedSteps(steps.console, count); });
        break;
      }
      default: {
        const std::string line = PickLine(input);
        const float length = input.ConsumeBool() ? static_cast<float>(line.size()) : PickNumber(input);
        what = "ShowLine";
        a = Run([&] { screen.ShowLine(length, line); });
        b = Run([&] { LineSteps(steps.console, length, line); });
        break;
      }
    }
    BW_REQUIRE(a.code == b.code && a.site == b.site, "the same failure at the same call site",
               std::string(what) + ": code " + std::to_string(a.code) + " at " + std::to_string(a.site) + " against " +
                   std::to_string(b.code) + " at " + std::to_string(b.site));
    RequireSame(fused, steps, what, paced);
    if (a.code != 0) {
      failed = true;
      break;
    }
  }
  if (paced) {
    // What the program does before a report and at its end.
    if (failed) {
      fused.console.PrepareForBypass();
      steps.console.PrepareForBypass();
      RequireSame(fused, steps, "before the report");
      BW_REQUIRE(fused.display.Detaches() == steps.display.Detaches(), "the same cursor for the report", "");
    }
    if (fused.console.Used()) fused.console.EndConsole();
    if (steps.console.Used()) steps.console.EndConsole();
    BW_REQUIRE(fused.display.ShownAt() == steps.display.ShownAt(), "the same cursor shown at the end", "");
  }
  fused.sink.Flush();
  steps.sink.Flush();
  RequireSame(fused, steps, "at the end");
  return 0;
}
