#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "fakes/memory_display.h"
#include "screen/console.h"

namespace bw::testing {

/// The rows of a blank screen of `columns` by `rows`, as MemoryDisplay::Screen gives them.
inline std::vector<std::string> BlankScreen(int columns = 80, int rows = 25) {
  return std::vector<std::string>(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' '));
}

/// Writes `text` into `screen` from (row, column), all on that row.
inline void Put(std::vector<std::string>& screen, int row, int column, std::string_view text) {
  screen.at(static_cast<std::size_t>(row - 1)).replace(static_cast<std::size_t>(column - 1), text.size(), text);
}

/// `text` padded with blanks to a row of `columns`.
inline std::string Padded(std::string_view text, int columns = 80) {
  std::string row(text);
  row.resize(static_cast<std::size_t>(columns), ' ');
  return row;
}

/// Where the Console's cursor stands, read from outside; column 81 for a full
/// row. EndConsole shows the cursor at its row (a full row's in column 80);
/// then a probe byte is printed: it lands in that cell unless the row is full.
/// It changes the screen, so it comes last in a test.
inline platform::CellPosition CursorOf(Console& console, platform::MemoryDisplay& display) {
  console.EndConsole();
  const platform::CellPosition shown = display.ShownAt().value_or(platform::CellPosition{0, 0});
  if (shown.row < 1) return shown;
  constexpr char kProbe = '\xB2';
  console.PrintText(std::string_view(&kProbe, 1), false);
  const bool landed = display.Row(shown.row)[static_cast<std::size_t>(shown.column - 1)] == kProbe;
  if (shown.column == display.Columns() && !landed) return {shown.row, shown.column + 1};
  return shown;
}

}  // namespace bw::testing
