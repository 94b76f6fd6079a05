#pragma once

#include <array>

namespace bw {

/// The first 16 significant decimal digits of a positive finite number,
/// rounded from its exact value (a tie goes to the even digit): the number is
/// close to digits × 10^exponent, read as a 16-digit whole number.
struct DecimalExpansion {
  std::array<char, 16> digits{};  ///< '0' to '9'; the first is not '0'
  int exponent = 0;
};

/// The 16-digit expansion of `magnitude`, which must be positive and finite.
DecimalExpansion ExpandToSixteenDigits(float magnitude);

}  // namespace bw
