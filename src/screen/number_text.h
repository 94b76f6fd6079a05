#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bw {

// The one place where a number becomes the text the screen shows: the table
// of the lengths and counts a line field shows nearly always, digit pairs for
// the other small whole numbers, and the general form for every other value.

/// The text form of a single-precision number: a sign position, then at most 7
/// significant digits in fixed or exponent notation.
std::string NumberText(float value);

/// The text that PrintNumber shows (NumberText and one blank), held without
/// a string: at most 14 bytes.
struct PrintedNumber {
  char text[16];
  std::size_t size;
};
/// The text PrintNumber shows for `value`.
PrintedNumber PrintedNumberOf(float value);

/// Writes the text of PrintNumber for a whole number below 10,000,000 in
/// magnitude into `out` (at least 16 bytes) two digits a step and gives its
/// length; 0 for any other value.
std::size_t SmallWholeNumberText(float value, char* out);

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
