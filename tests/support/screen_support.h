#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "fakes/memory_display.h"
#include "output/buffered_sink.h"
#include "picture/cell_grid.h"
#include "screen/console.h"
#include "screen/grid_console.h"
#include "screen/stream_console.h"

namespace bw::testing {

/// The rows of a blank 80 by 25 screen, as MemoryDisplay::Screen gives them.
inline std::vector<std::string> BlankScreen() {
  return std::vector<std::string>(picture::CellGrid::kRows, std::string(picture::CellGrid::kColumns, ' '));
}

/// Writes `text` into `screen` from (row, column), all on that row.
inline void Put(std::vector<std::string>& screen, int row, int column, std::string_view text) {
  screen.at(static_cast<std::size_t>(row - 1)).replace(static_cast<std::size_t>(column - 1), text.size(), text);
}

/// `text` padded with blanks to `columns`.
inline std::string Padded(std::string_view text, int columns = picture::CellGrid::kColumns) {
  std::string row(text);
  row.resize(static_cast<std::size_t>(columns), ' ');
  return row;
}

/// Where a console's cursor stands: on the grid, column 81 for a full row;
/// on standard output, the place the last MoveCursor set.
inline picture::CellPosition CursorOf(const GridConsole& console) { return console.Cursor(); }
inline picture::CellPosition CursorOf(const StreamConsole& console) { return {console.Row(), console.Column()}; }

/// The console's grid as rows, a cell the program never set shown as
/// `unknown`: what any display shows once handed it, whatever it showed before.
inline std::vector<std::string> GridRows(const GridConsole& console, char unknown = '?') {
  std::vector<std::string> rows;
  for (int row = 1; row <= picture::CellGrid::kRows; ++row) {
    std::string cells;
    for (int column = 1; column <= picture::CellGrid::kColumns; ++column) {
      cells += console.Grid().Known(row, column) ? static_cast<char>(console.Grid().At(row, column)) : unknown;
    }
    rows.push_back(cells);
  }
  return rows;
}

/// A GridConsole over an in-memory display, with a clock that only moves when
/// a test moves it: no frame falls due on its own while a test runs.
struct OnGrid {
  explicit OnGrid(picture::CellPosition start = {}) : display(start) {}

  /// What the display shows once the grid is presented now.
  std::vector<std::string> Shown() {
    console.PresentNow();
    return display.Screen();
  }
  std::string ShownRow(int row) {
    console.PresentNow();
    return display.Row(row);
  }

  /// The frame pacer's clock, in microseconds.
  std::int64_t now = 0;
  platform::MemoryDisplay display;
  GridConsole console{display, [this] { return now; }};
};

/// A StreamConsole over a real buffered sink of `capacity` bytes, which lends
/// its room as standard output's does; the host writes are kept one by one.
struct OnStream {
  explicit OnStream(std::size_t capacity = platform::BufferedSink::kDefaultCapacity)
      : sink([this](const char* bytes, std::size_t count) { writes.emplace_back(bytes, count); }, capacity) {}

  /// Every byte sent to the host so far, the buffer flushed first.
  std::string Sent() {
    sink.Flush();
    std::string bytes;
    for (const std::string& write : writes) bytes += write;
    return bytes;
  }

  std::vector<std::string> writes;
  platform::BufferedSink sink;
  StreamConsole console{sink};
};

}  // namespace bw::testing
