// The console from random start positions, screen sizes and routes, driven by
// random cursor moves, texts (control bytes included), numbers and clears.
// The cursor always stays on the screen (a row of the screen, a column up to
// one past the last), nothing is written outside the grid, the last row
// changes only while the cursor is on it, a text that fits lands where the
// cursor stood, and the only failure is 5, from a cursor move off the screen.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "fakes/memory_display.h"
#include "fuzz_check.h"
#include "screen/console.h"

namespace bw::fuzz {
namespace {

std::string Where(const platform::CellPosition& position) {
  return "row " + std::to_string(position.row) + ", column " + std::to_string(position.column);
}

bool HasControl(const std::string& text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) < 0x20) return true;
  }
  return false;
}

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  using namespace bw::fuzz;
  static constexpr int kRows[] = {25, 25, 43, 50};
  static constexpr int kColumns[] = {80, 80, 80, 40};
  FuzzedDataProvider input(data, size);
  const int rows = input.PickValueInArray(kRows);
  const int columns = input.PickValueInArray(kColumns);
  const platform::CellPosition start{input.ConsumeIntegralInRange<int>(1, rows),
                                     input.ConsumeIntegralInRange<int>(1, columns)};
  const bool toDisplay = input.ConsumeIntegralInRange<int>(0, 7) != 0;
  platform::MemoryDisplay display(columns, rows, start);
  platform::MemoryByteSink sink;
  Console console(display, sink, toDisplay);

  for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
    const platform::CellPosition before = console.Cursor();
    const std::string lastRowBefore = display.Row(rows);
    const int operation = input.ConsumeIntegralInRange<int>(0, 9);
    std::string text;
    int code = 0;
    try {
      switch (operation) {
        case 0: {
          const int row = input.ConsumeIntegralInRange<int>(-1, rows + 1);
          const int column = input.ConsumeIntegralInRange<int>(-1, columns + 1);
          code = CodeOf([&] { console.MoveCursor(row, column); });
          const bool onScreen = row >= 1 && row <= rows && column >= 1 && column <= columns;
          BW_REQUIRE(code == (onScreen ? 0 : 5), "MoveCursor fails with 5 exactly off the screen",
                     Where({row, column}) + ", code " + std::to_string(code));
          const platform::CellPosition after = console.Cursor();
          const platform::CellPosition expected = onScreen ? platform::CellPosition{row, column} : before;
          BW_REQUIRE(after.row == expected.row && after.column == expected.column,
                     "MoveCursor places the cursor, or leaves it when refused", Where(after));
          break;
        }
        case 1:
          code = CodeOf([&] { console.ClearScreen(); });
          break;
        case 2:
          code = CodeOf([&] { console.PrintNumber(input.ConsumeFloatingPoint<float>()); });
          break;
        default: {
          text = input.ConsumeRandomLengthString(200);
          const bool endLine = input.ConsumeBool();
          code = CodeOf([&] { console.PrintText(text, endLine); });
          const platform::CellPosition after = console.Cursor();
          const bool fits = before.column + text.size() <= static_cast<std::size_t>(columns) + 1;
          if (toDisplay && !endLine && !HasControl(text) && fits) {
            BW_REQUIRE(after.row == before.row && after.column == before.column + static_cast<int>(text.size()),
                       "a text that fits leaves the cursor just behind it", Where(before) + " to " + Where(after));
            BW_REQUIRE(display.Row(before.row).compare(before.column - 1, text.size(), text) == 0,
                       "a text that fits stands where the cursor stood", Shown(text));
          }
          if (!toDisplay) {
            BW_REQUIRE(after.row == before.row && after.column == before.column,
                       "on the standard-output route printing leaves the cursor", Where(after));
          }
          break;
        }
      }
    } catch (const std::out_of_range& error) {
      Broken("nothing is drawn outside the screen", error.what());
    }
    BW_REQUIRE(code == 0 || (code == 5 && operation == 0), "only a cursor move off the screen fails, with 5",
               "operation " + std::to_string(operation) + ", code " + std::to_string(code));
    const platform::CellPosition cursor = console.Cursor();
    BW_REQUIRE(cursor.row >= 1 && cursor.row <= rows && cursor.column >= 1 && cursor.column <= columns + 1,
               "the cursor stays on the screen", Where(cursor) + " after operation " + std::to_string(operation));
    const bool mayTouchLastRow = operation == 1 || before.row == rows || text.find('\x0C') != std::string::npos;
    if (!mayTouchLastRow) {
      BW_REQUIRE(display.Row(rows) == lastRowBefore, "the last row never scrolls nor changes from elsewhere",
                 "operation " + std::to_string(operation) + " from " + Where(before) + ": " + Shown(text));
    }
  }
  console.EndConsole();
  return 0;
}
