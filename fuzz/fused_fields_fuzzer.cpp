// The status screen's fused field operations against the general sequence of
// Console calls they stand for, on the same console type. Two consoles of the
// route the input picks (the display console on a memory display, or the
// stream console on a byte sink with a random buffer size) start from the
// same random state: the display's cursor anywhere (on row 25 too), a screen
// of junk that the display tells the console or, as a terminal, does not (the
// grid then knows none of it until a clearing), and then random
// moves and prints that leave the cursor at column 81, the output column
// past the row's end, after a form feed or a scroll. Random status, line and
// count fields then go to one through its StatusScreen and to the other as
// the separate calls, each noted with its call site, and fields of random
// texts at random places go to the console's field operations themselves. After every step both
// must hold the same cells (known or not), cursor, clearings, bells, bytes
// and standard-output writes, and fail (or not) with the same code at the
// same call site; at the end (after the report's bypass when a step failed)
// their displays must show the same known cells with the cursor at the same
// place.
//
// The display console presents its grid when a frame is due, and the fused
// line field asks for one: the grid is always current, so only the moments
// of presenting differ, and the displays are compared once both presented.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/call_site.h"
#include "fakes/memory_display.h"
#include "fuzz_check.h"
#include "output/buffered_sink.h"
#include "picture/cell_grid.h"
#include "screen/console.h"
#include "screen/grid_console.h"
#include "screen/number_text.h"
#include "screen/status_screen.h"
#include "screen/stream_console.h"

namespace bw::fuzz {
namespace {

constexpr Step kSteps[] = {Step::kReading, Step::kChecking, Step::kType1, Step::kType2, Step::kWriting};

// A clock that gives a new frame due now and then.
struct TickingClock {
  std::int64_t now = 0;
  std::int64_t operator()() { return now += 10'000; }
};

// A display that cannot tell the cells it shows at start, as a terminal
// cannot: the grid leaves them unknown until it sets them.
class UntellingDisplay final : public platform::Display {
 public:
  explicit UntellingDisplay(platform::MemoryDisplay& shown) : shown_(shown) {}
  picture::CellPosition StartCursor() const override { return shown_.StartCursor(); }
  void Present(const picture::CellGrid& grid, picture::CellPosition cursor, picture::CursorMode mode) override {
    shown_.Present(grid, cursor, mode);
  }
  void Bell() override { shown_.Bell(); }
  void TakeAsShown(const picture::CellGrid& grid) override { shown_.TakeAsShown(grid); }

 private:
  platform::MemoryDisplay& shown_;
};

// One side of the display route: a memory display showing junk at start,
// which it tells the console (as the fake does) or not (as a terminal), and
// the display console on it.
struct GridSide {
  using ConsoleType = GridConsole;
  GridSide(picture::CellPosition start, std::size_t, bool tellsStartCells)
      : display(start), untelling(display), console(Junked(display, tellsStartCells, untelling), TickingClock{}) {}

  static platform::Display& Junked(platform::MemoryDisplay& display, bool tells, UntellingDisplay& untelling) {
    for (int row = 1; row <= picture::CellGrid::kRows; ++row) {
      display.SetRow(row, std::string(picture::CellGrid::kColumns, static_cast<char>('a' + row % 26)));
    }
    if (tells) return display;
    return untelling;
  }

  platform::MemoryDisplay display;
  UntellingDisplay untelling;
  GridConsole console;
};

// One side of the redirected route: a buffered sink whose host writes are
// kept, and the stream console on it.
struct StreamSide {
  using ConsoleType = StreamConsole;
  StreamSide(picture::CellPosition, std::size_t capacity, bool)
      : sink([this](const char* bytes, std::size_t count) { writes.emplace_back(bytes, count); }, capacity),
        console(sink) {}

  std::vector<std::string> writes;
  platform::BufferedSink sink;
  StreamConsole console;
};

std::string Where(picture::CellPosition position) {
  return "(" + std::to_string(position.row) + ", " + std::to_string(position.column) + ")";
}

void RequireSame(const GridSide& fused, const GridSide& steps, const std::string& what) {
  const picture::CellGrid& a = fused.console.Grid();
  const picture::CellGrid& b = steps.console.Grid();
  for (int row = 1; row <= picture::CellGrid::kRows; ++row) {
    for (int column = 1; column <= picture::CellGrid::kColumns; ++column) {
      const bool known = a.Known(row, column);
      BW_REQUIRE(known == b.Known(row, column) && (!known || a.At(row, column) == b.At(row, column)), "the same cells",
                 what + " at " + Where({row, column}));
    }
  }
  BW_REQUIRE(a.Clearings() == b.Clearings(), "the same clearings", what);
  BW_REQUIRE(fused.console.Cursor() == steps.console.Cursor(), "the same cursor",
             what + ": " + Where(fused.console.Cursor()) + " against " + Where(steps.console.Cursor()));
  BW_REQUIRE(fused.display.Bells() == steps.display.Bells(), "the same bells", what);
}

// The host writes, each in brackets.
std::string Writes(const std::vector<std::string>& writes) {
  std::string shown;
  for (const std::string& write : writes) shown += "[" + Shown(write) + "]";
  return shown;
}

void RequireSame(const StreamSide& fused, const StreamSide& steps, const std::string& what) {
  BW_REQUIRE(fused.writes == steps.writes, "the same standard-output writes",
             what + ":\n" + Writes(fused.writes) + "\nagainst\n" + Writes(steps.writes));
  BW_REQUIRE(fused.console.Row() == steps.console.Row() && fused.console.Column() == steps.console.Column(),
             "the same cursor", what);
}

// At the end, once both sides have presented: the same screen shown and the
// cursor at the same place; on the redirected route every byte sent.
void RequireSameAtTheEnd(GridSide& fused, GridSide& steps, bool failed) {
  if (failed) {
    fused.console.PrepareForBypass();
    steps.console.PrepareForBypass();
    BW_REQUIRE(fused.display.Placements() == steps.display.Placements(), "the same cursor for the report");
  }
  if (fused.console.Used()) fused.console.EndConsole();
  if (steps.console.Used()) steps.console.EndConsole();
  // Where the grid knows no cell a display keeps what it showed, which
  // depends on when it was presented: only the known cells must agree.
  const picture::CellGrid& grid = fused.console.Grid();
  for (int row = 1; row <= picture::CellGrid::kRows; ++row) {
    const std::string a = fused.display.Row(row);
    const std::string b = steps.display.Row(row);
    for (int column = 1; column <= picture::CellGrid::kColumns; ++column) {
      const auto at = static_cast<std::size_t>(column - 1);
      BW_REQUIRE(!grid.Known(row, column) || a[at] == b[at], "the same screen shown at the end", Where({row, column}));
    }
  }
  BW_REQUIRE(fused.display.ShownAt() == steps.display.ShownAt(), "the same cursor shown at the end");
  RequireSame(fused, steps, "at the end");
}

void RequireSameAtTheEnd(StreamSide& fused, StreamSide& steps, bool failed) {
  if (failed) {
    fused.console.PrepareForBypass();
    steps.console.PrepareForBypass();
    RequireSame(fused, steps, "before the report");
  }
  fused.sink.Flush();
  steps.sink.Flush();
  RequireSame(fused, steps, "at the end");
}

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
      return static_cast<float>(input.ConsumeIntegralInRange<int>(0, 2600));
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
    // Long enough to wrap over many rows and scroll, around the lengths
    // where the number table ends.
    static constexpr int kLengths[] = {81, 160, 1023, 1024, 1025, 1500, 2500};
    const int length = input.ConsumeBool() ? input.PickValueInArray(kLengths) : input.ConsumeIntegralInRange(81, 2600);
    return std::string(static_cast<std::size_t>(length), static_cast<char>(input.ConsumeIntegralInRange(0x20, 0x7E)));
  }
  std::string line = input.ConsumeRandomLengthString(120);
  // Mostly plain text, which takes the fused paths; some with tabs.
  if (input.ConsumeBool()) {
    const bool tabs = input.ConsumeBool();
    for (char& byte : line) {
      if (static_cast<unsigned char>(byte) < 0x20) byte = tabs ? '\t' : static_cast<char>(byte + 0x40);
    }
  }
  return line;
}

// A field's filler: blanks of any width up to past a row, now and then
// with other bytes among them.
std::string PickFiller(FuzzedDataProvider& input) {
  std::string filler(input.ConsumeIntegralInRange<std::size_t>(0, 100), ' ');
  if (input.ConsumeIntegralInRange<int>(0, 3) == 0 && !filler.empty()) {
    filler[input.ConsumeIntegralInRange<std::size_t>(0, filler.size() - 1)] =
        static_cast<char>(input.ConsumeIntegralInRange<int>(0, 255));
  }
  return filler;
}

template <class Side>
void Compare(FuzzedDataProvider& input, picture::CellPosition start, std::size_t capacity, bool tellsStartCells) {
  Side fused(start, capacity, tellsStartCells);
  Side steps(start, capacity, tellsStartCells);
  StatusScreen<typename Side::ConsoleType> screen(fused.console);
  bool failed = false;

  for (int step = 0; step < 48 && input.remaining_bytes() > 0; ++step) {
    Outcome a;
    Outcome b;
    const char* what = "";
    switch (input.ConsumeIntegralInRange<int>(0, 13)) {
      case 0:
      case 1: {
        // A start state of its own, made the same on both sides; now and
        // then a move off the screen, which fails.
        const bool off = input.ConsumeIntegralInRange<int>(0, 15) == 0;
        const int row = off ? input.ConsumeIntegralInRange<int>(-1, 26) : input.ConsumeIntegralInRange<int>(1, 25);
        const int column = off ? input.ConsumeIntegralInRange<int>(-1, 81) : input.ConsumeIntegralInRange<int>(1, 80);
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
      case 2: {
        what = "a clearing";
        a = Run([&] { fused.console.ClearScreen(); });
        b = Run([&] { steps.console.ClearScreen(); });
        break;
      }
      case 3: {
        const Step word = input.PickValueInArray(kSteps);
        what = "ShowStatus";
        a = Run([&] { screen.ShowStatus(word); });
        b = Run([&] { StatusSteps(steps.console, StepWord(word)); });
        break;
      }
      case 4: {
        const float count = PickNumber(input);
        what = "ShowDeleted";
        a = Run([&] { screen.ShowDeleted(count); });
        b = Run([&] { DeletedSteps(steps.console, count); });
        break;
      }
      case 5: {
        // The Console's own field rule beyond the status screen's places: a
        // field anywhere (over a count, beside another on its row, at the
        // row's end, on the rows that scroll or are kept apart).
        const int row = input.ConsumeIntegralInRange<int>(0, 26);
        const int column = input.ConsumeIntegralInRange<int>(0, 81);
        const std::string blanks = PickFiller(input);
        const std::string text = input.ConsumeBool() ? input.ConsumeRandomLengthString(40) : PickLine(input);
        const typename Side::ConsoleType::StatusField field(blanks, text);
        what = "PrintField anywhere";
        a = Run([&] { fused.console.PrintField(row, column, field); });
        b = Run([&] {
          steps.console.MoveCursor(row, column);
          steps.console.PrintText(blanks, true);
          steps.console.MoveCursor(row, column);
          steps.console.PrintText(text, true);
        });
        break;
      }
      case 6: {
        const int lineRow = input.ConsumeIntegralInRange<int>(0, 26);
        const int numberRow = input.ConsumeIntegralInRange<int>(0, 26);
        const int numberColumn = input.ConsumeIntegralInRange<int>(0, 81);
        const std::string blanks = input.ConsumeBool() ? std::string(80, ' ') : PickFiller(input);
        const typename Side::ConsoleType::LineBlanks field(blanks);
        const std::string line = PickLine(input);
        const float number = input.ConsumeBool() ? static_cast<float>(line.size()) : PickNumber(input);
        what = "PrintLineField anywhere";
        a = Run([&] { fused.console.PrintLineField(lineRow, field, numberRow, numberColumn, number, line); });
        b = Run([&] {
          steps.console.MoveCursor(lineRow, 1);
          steps.console.PrintText(blanks, false);
          steps.console.MoveCursor(numberRow, numberColumn);
          NumberSteps(steps.console, number);
          steps.console.MoveCursor(lineRow, 1);
          steps.console.PrintText(line, false);
        });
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
    RequireSame(fused, steps, std::string(what) + " at step " + std::to_string(step));
    if (a.code != 0) {
      failed = true;
      break;
    }
  }
  RequireSameAtTheEnd(fused, steps, failed);
}

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  using namespace bw::fuzz;
  FuzzedDataProvider input(data, size);
  const picture::CellPosition start{input.ConsumeIntegralInRange<int>(1, 25), input.ConsumeIntegralInRange<int>(1, 80)};
  const bool toDisplay = input.ConsumeBool();
  const std::size_t capacity = input.ConsumeBool() ? platform::BufferedSink::kDefaultCapacity
                                                   : input.ConsumeIntegralInRange<std::size_t>(1, 300);
  if (toDisplay) {
    Compare<GridSide>(input, start, capacity, input.ConsumeBool());
  } else {
    Compare<StreamSide>(input, start, capacity, false);
  }
  return 0;
}
