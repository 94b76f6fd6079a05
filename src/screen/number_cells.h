#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bw {

/// The text that PrintNumber shows for a whole number from 0 to 1023 (the
/// sign's blank, the digits, one blank), made when the program is built: the
/// line field shows one for nearly every line.
struct NumberCell {
  char text[8];
  std::uint8_t size;
};

inline constexpr std::size_t kTabledNumbers = 1024;

constexpr std::array<NumberCell, kTabledNumbers> MakeNumberCells() {
  std::array<NumberCell, kTabledNumbers> cells{};
  for (std::size_t number = 0; number < kTabledNumbers; ++number) {
    char digits[4] = {};
    std::size_t count = 0;
    std::size_t rest = number;
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    NumberCell& cell = cells[number];
    cell.text[0] = ' ';
    for (std::size_t i = 0; i < count; ++i) cell.text[1 + i] = digits[count - 1 - i];
    cell.text[1 + count] = ' ';
    cell.size = static_cast<std::uint8_t>(count + 2);
  }
  return cells;
}

inline constexpr std::array<NumberCell, kTabledNumbers> kNumberCells = MakeNumberCells();

/// The cell of `value` when it is a whole number from 0 to 1023 (a negative
/// zero shows as zero), else null.
inline const NumberCell* TabledNumber(float value) {
  if (!(value >= 0.0f && value < static_cast<float>(kTabledNumbers))) return nullptr;
  const auto whole = static_cast<std::uint32_t>(value);
  if (static_cast<float>(whole) != value) return nullptr;
  return &kNumberCells[whole];
}

/// TabledNumber for the length of a line field, which is nearly always the
/// count of the line shown: that count is quicker to look up than the number
/// is to check.
inline const NumberCell* LengthCell(float length, std::size_t lineSize) {
  return lineSize < kTabledNumbers && length == static_cast<float>(static_cast<std::uint32_t>(lineSize))
             ? &kNumberCells[lineSize]
             : TabledNumber(length);
}

}  // namespace bw
