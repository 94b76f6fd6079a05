#include "screen/decimal_expansion.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace bw {

DecimalExpansion ExpandToSixteenDigits(float magnitude) {
  // A float widens to a double exactly, and the C library rounds that exact
  // value to 16 significant digits, a tie to the even one (in the rounding
  // mode the program never changes): "d.ddddddddddddddde+xx" (the exponent of
  // a float has two digits, never three). The C++ library's to_chars would do
  // the same, but it brings in the maths library and its pages for a call or
  // two at the end of a run.
  char text[32];
  const int size = std::snprintf(text, sizeof text, "%.15e", static_cast<double>(magnitude));
  const char* const end = text + (size > 0 ? std::min<int>(size, sizeof text - 1) : 0);
  DecimalExpansion expansion;
  expansion.digits[0] = text[0];
  std::copy(text + 2, text + 17, expansion.digits.begin() + 1);
  int exponent = 0;
  for (const char* digit = text + 19; digit < end; ++digit) exponent = exponent * 10 + (*digit - '0');
  expansion.exponent = (text[18] == '-' ? -exponent : exponent) - 15;
  return expansion;
}

}  // namespace bw
