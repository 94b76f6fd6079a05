// Each console from random start positions, driven by random cursor moves,
// texts (control bytes included), numbers and clears. On both routes the only
// failure is 5, from a cursor move off the screen, which leaves the cursor
// where it was. On the display the cursor always stays on the screen (a row
// of it, a column up to one past the last), the last row changes only while
// the cursor is on it, a text that fits lands where the cursor stood, and the
// display shows the grid at the end with its cursor there. On standard output
// printing leaves the cursor, a move or a clearing sends nothing, and a print
// sends its text as it is, each 0x0A and 0x0D as CR LF, behind the CR LF that
// the fit rule puts first by the output column, which the target follows.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "fakes/memory_display.h"
#include "fuzz_check.h"
#include "output/buffered_sink.h"
#include "picture/cell_grid.h"
#include "screen/console.h"
#include "screen/grid_console.h"
#include "screen/number_text.h"
#include "screen/stream_console.h"

namespace bw::fuzz {
namespace {

constexpr int kRows = picture::CellGrid::kRows;
constexpr int kColumns = picture::CellGrid::kColumns;

std::string Where(const picture::CellPosition& position) {
  return "row " + std::to_string(position.row) + ", column " + std::to_string(position.column);
}

bool HasControl(const std::string& text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) < 0x20) return true;
  }
  return false;
}

std::string RowOf(const picture::CellGrid& grid, int row) {
  return std::string(reinterpret_cast<const char*>(grid.Row(row)), static_cast<std::size_t>(kColumns));
}

// The stream's output column as its rule gives it, and what a print sends:
// a CR LF first when the text is longer than what is left of the row and the
// column is not 1, then each 0x0A and 0x0D as CR LF and every other byte as
// it is, then CR LF for an end of line.
struct OutputColumn {
  std::int64_t column = 1;

  std::string Print(const std::string& text, bool endLine) {
    std::string sent;
    if (column != 1 && static_cast<std::int64_t>(text.size()) > kColumns - (column - 1)) {
      sent += "\r\n";
      column = 1;
    }
    for (const char byte : text) {
      sent += byte == '\n' || byte == '\r' ? std::string("\r\n") : std::string(1, byte);
      if (byte == '\t') {
        column = ((column - 1) / 8 + 1) * 8 + 1;
      } else if (byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r') {
        column = 1;
      } else {
        ++column;
      }
    }
    if (endLine) {
      sent += "\r\n";
      column = 1;
    }
    return sent;
  }
};

// One step: a move, a clearing, a number or a text, the same on both routes.
struct Step {
  int operation = 0;
  int row = 0;
  int column = 0;
  float number = 0;
  std::string text;
  bool endLine = false;
};

Step TakeStep(FuzzedDataProvider& input) {
  Step step;
  step.operation = input.ConsumeIntegralInRange<int>(0, 9);
  switch (step.operation) {
    case 0:
      step.row = input.ConsumeIntegralInRange<int>(-1, kRows + 1);
      step.column = input.ConsumeIntegralInRange<int>(-1, kColumns + 1);
      break;
    case 1:
      break;
    case 2:
      step.number = input.ConsumeFloatingPoint<float>();
      break;
    default:
      step.text = input.ConsumeRandomLengthString(200);
      step.endLine = input.ConsumeBool();
      break;
  }
  return step;
}

int Apply(Console& console, const Step& step) {
  switch (step.operation) {
    case 0:
      return CodeOf([&] { console.MoveCursor(step.row, step.column); });
    case 1:
      return CodeOf([&] { console.ClearScreen(); });
    case 2:
      return CodeOf([&] { console.PrintNumber(step.number); });
    default:
      return CodeOf([&] { console.PrintText(step.text, step.endLine); });
  }
}

void RequireFailureOnlyOffTheScreen(const Step& step, int code) {
  const bool onScreen = step.row >= 1 && step.row <= kRows && step.column >= 1 && step.column <= kColumns;
  if (step.operation == 0) {
    BW_REQUIRE(code == (onScreen ? 0 : 5), "MoveCursor fails with 5 exactly off the screen",
               Where({step.row, step.column}) + ", code " + std::to_string(code));
  } else {
    BW_REQUIRE(code == 0, "only a cursor move off the screen fails",
               "operation " + std::to_string(step.operation) + ", code " + std::to_string(code));
  }
}

void OnTheDisplay(FuzzedDataProvider& input, picture::CellPosition start) {
  platform::MemoryDisplay display(start);
  GridConsole console(display, [] { return std::int64_t{0}; });
  for (int i = 0; i < 64 && input.remaining_bytes() > 0; ++i) {
    const Step step = TakeStep(input);
    const picture::CellPosition before = console.Cursor();
    const bool usedBefore = console.Used();
    const std::string lastRowBefore = RowOf(console.Grid(), kRows);
    const int code = Apply(console, step);
    RequireFailureOnlyOffTheScreen(step, code);
    const picture::CellPosition after = console.Cursor();
    if (step.operation == 0) {
      const picture::CellPosition expected = code == 0 ? picture::CellPosition{step.row, step.column} : before;
      BW_REQUIRE(after == expected, "MoveCursor places the cursor, or leaves it when refused", Where(after));
    }
    if (step.operation >= 3 && !step.endLine && !HasControl(step.text) &&
        before.column + step.text.size() <= static_cast<std::size_t>(kColumns) + 1) {
      BW_REQUIRE(after.row == before.row && after.column == before.column + static_cast<int>(step.text.size()),
                 "a text that fits leaves the cursor just behind it", Where(before) + " to " + Where(after));
      BW_REQUIRE(RowOf(console.Grid(), before.row)
                         .compare(static_cast<std::size_t>(before.column - 1), step.text.size(), step.text) == 0,
                 "a text that fits stands where the cursor stood", Shown(step.text));
    }
    BW_REQUIRE(after.row >= 1 && after.row <= kRows && after.column >= 1 && after.column <= kColumns + 1,
               "the cursor stays on the screen", Where(after) + " after operation " + std::to_string(step.operation));
    // The first operation takes over the cells the display shows at start.
    const bool mayTouchLastRow =
        !usedBefore || step.operation == 1 || before.row == kRows || step.text.find('\x0C') != std::string::npos;
    if (!mayTouchLastRow) {
      BW_REQUIRE(RowOf(console.Grid(), kRows) == lastRowBefore, "the last row never scrolls nor changes from elsewhere",
                 "operation " + std::to_string(step.operation) + " from " + Where(before) + ": " + Shown(step.text));
    }
  }
  if (!console.Used()) return;
  const picture::CellPosition cursor = console.Cursor();
  console.EndConsole();
  BW_REQUIRE(display.ShownAt() == (picture::CellPosition{cursor.row, std::min(cursor.column, kColumns)}),
             "the end shows the cursor where it stands, a full row's in its last column", Where(cursor));
  const picture::CellGrid& grid = console.Grid();
  for (int row = 1; row <= kRows; ++row) {
    const std::string shown = display.Row(row);
    for (int column = 1; column <= kColumns; ++column) {
      BW_REQUIRE(!grid.Known(row, column) ||
                     shown[static_cast<std::size_t>(column - 1)] == static_cast<char>(grid.At(row, column)),
                 "the display shows the grid at the end", Where({row, column}));
    }
  }
}

void OnStandardOutput(FuzzedDataProvider& input, std::size_t capacity) {
  std::string written;
  platform::BufferedSink sink([&written](const char* bytes, std::size_t count) { written.append(bytes, count); },
                              capacity);
  StreamConsole console(sink);
  OutputColumn model;
  for (int i = 0; i < 64 && input.remaining_bytes() > 0; ++i) {
    const Step step = TakeStep(input);
    const int beforeRow = console.Row();
    const int beforeColumn = console.Column();
    written.clear();
    const int code = Apply(console, step);
    sink.Flush();
    RequireFailureOnlyOffTheScreen(step, code);
    if (step.operation == 0) {
      const bool placed = console.Row() == step.row && console.Column() == step.column;
      const bool left = console.Row() == beforeRow && console.Column() == beforeColumn;
      BW_REQUIRE(code == 0 ? placed : left, "MoveCursor places the cursor, or leaves it when refused",
                 Where({console.Row(), console.Column()}));
      BW_REQUIRE(written.empty(), "a cursor move sends nothing", Shown(written));
    } else if (step.operation == 1) {
      BW_REQUIRE(console.Row() == 1 && console.Column() == 1 && written.empty(),
                 "a clearing places the cursor at the top left and sends nothing", Shown(written));
    } else {
      BW_REQUIRE(console.Row() == beforeRow && console.Column() == beforeColumn,
                 "on the standard-output route printing leaves the cursor", Where({console.Row(), console.Column()}));
    }
    if (step.operation >= 2) {
      const std::int64_t column = model.column;
      const std::string sent = step.operation == 2 ? model.Print(NumberText(step.number) + " ", false)
                                                   : model.Print(step.text, step.endLine);
      BW_REQUIRE(written == sent, "a print sends its text as the fit rule and the line ends say",
                 "from output column " + std::to_string(column) + ": " +
                     Shown(step.operation == 2 ? NumberText(step.number) : step.text) + " sent as " + Shown(written) +
                     ", not as " + Shown(sent));
    }
  }
}

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  using namespace bw::fuzz;
  FuzzedDataProvider input(data, size);
  const picture::CellPosition start{input.ConsumeIntegralInRange<int>(1, kRows),
                                    input.ConsumeIntegralInRange<int>(1, kColumns)};
  const bool toDisplay = input.ConsumeIntegralInRange<int>(0, 7) != 0;
  const std::size_t capacity = input.ConsumeBool() ? platform::BufferedSink::kDefaultCapacity
                                                   : input.ConsumeIntegralInRange<std::size_t>(1, 300);
  if (toDisplay) {
    OnTheDisplay(input, start);
  } else {
    OnStandardOutput(input, capacity);
  }
  return 0;
}
