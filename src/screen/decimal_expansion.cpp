#include "screen/decimal_expansion.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace bw {

DecimalExpansion ExpandToSixteenDigits(float magnitude) {
  // A float widens to a double exactly, and to_chars rounds that exact value
  // to 16 significant digits, a tie to the even one: "d.ddddddddddddddde+xx"
  // (the exponent of a float has two digits, never three).
  char text[32];
  const std::to_chars_result end = std::to_chars(std::begin(text), std::end(text), static_cast<double>(magnitude),
                                                 std::chars_format::scientific, 15);
  DecimalExpansion expansion;
  expansion.digits[0] = text[0];
  std::copy(text + 2, text + 17, expansion.digits.begin() + 1);
  int exponent = 0;
  for (const char* digit = text + 19; digit < end.ptr; ++digit) exponent = exponent * 10 + (*digit - '0');
  expansion.exponent = (text[18] == '-' ? -exponent : exponent) - 15;
  return expansion;
}

}  // namespace bw
