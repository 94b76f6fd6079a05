#include "screen/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "screen/decimal_expansion.h"

namespace bw {
namespace {

constexpr float kExactWholeLimit = 16777216.0f;  // 2^24: every whole number below it is exact
constexpr int kShownDigits = 7;

// Two digits at a time for the small whole numbers.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void AppendWhole(std::string& text, std::uint32_t value) {
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) text.push_back(reversed[--count]);
}

// The rounded number digits × 10^exponent (digits: 1 to 7 of them, not
// ending in 0) in fixed notation when it has at most 7 digits before and
// after the point, else in exponent notation.
void AppendRounded(std::string& text, const std::string& digits, int exponent) {
  const int count = static_cast<int>(digits.size());
  const int point = exponent + count;  // digits before the point
  if (std::abs(exponent) <= kShownDigits && point <= kShownDigits) {
    if (point >= count) {
      text += digits;
      text.append(static_cast<std::size_t>(point - count), '0');
    } else if (point >= 1) {
      text.append(digits, 0, static_cast<std::size_t>(point));
      text.push_back('.');
      text.append(digits, static_cast<std::size_t>(point));
    } else {
      text.push_back('.');
      text.append(static_cast<std::size_t>(-point), '0');
      text += digits;
    }
    return;
  }
  text.push_back(digits[0]);
  if (count > 1) {
    text.push_back('.');
    text.append(digits, 1);
  }
  const int shownExponent = point - 1;
  text.push_back('E');
  text.push_back(shownExponent < 0 ? '-' : '+');
  const int size = std::abs(shownExponent);
  text.push_back(static_cast<char>('0' + size / 10));
  text.push_back(static_cast<char>('0' + size % 10));
}

// Strips the trailing zeros of a whole number of at most 7 digits into
// its digit string, raising `exponent` by one for each.
void AppendDigitsOf(std::string& digits, std::uint32_t value, int& exponent) {
  while (value % 10 == 0) {
    value /= 10;
    ++exponent;
  }
  AppendWhole(digits, value);
}

}  // namespace

std::string NumberText(float value) {
  std::string text(1, value < 0 ? '-' : ' ');
  const float magnitude = std::fabs(value);
  if (magnitude == 0) {
    text.push_back('0');
    return text;
  }
  if (!std::isfinite(magnitude)) {
    // No value the program shows gets here; keep the text defined all the same.
    text += std::isnan(magnitude) ? "NaN" : "Inf";
    return text;
  }

  std::string digits;
  int exponent = 0;
  if (magnitude < kExactWholeLimit && magnitude == std::trunc(magnitude)) {
    // The counts and lengths the program shows: exact whole numbers of at
    // most 8 digits, done in integer arithmetic.
    auto whole = static_cast<std::uint32_t>(magnitude);
    if (whole < 10000000) {
      AppendWhole(text, whole);
      return text;
    }
    // Eight digits: the eighth decides the rounding. No carry can reach an
    // eighth digit below 16777216.
    const std::uint32_t rounded = whole / 10 + (whole % 10 >= 5 ? 1 : 0);
    exponent = 1;
    AppendDigitsOf(digits, rounded, exponent);
  } else {
    const DecimalExpansion expansion = ExpandToSixteenDigits(magnitude);
    std::uint32_t rounded = 0;
    for (int i = 0; i < kShownDigits; ++i)
      rounded = rounded * 10 + static_cast<std::uint32_t>(expansion.digits[i] - '0');
    exponent = expansion.exponent + (16 - kShownDigits);
    if (expansion.digits[kShownDigits] >= '5') ++rounded;
    if (rounded == 10000000) {  // seven nines raised
      rounded = 1000000;
      ++exponent;
    }
    AppendDigitsOf(digits, rounded, exponent);
  }
  AppendRounded(text, digits, exponent);
  return text;
}

std::size_t SmallWholeNumberText(float value, char* out) {
  const float magnitude = value < 0 ? -value : value;
  if (!(magnitude < 10000000.0f)) return 0;
  const auto whole = static_cast<std::uint32_t>(magnitude);
  if (static_cast<float>(whole) != magnitude) return 0;
  const std::size_t digits =
      1 + (whole >= 10) + (whole >= 100) + (whole >= 1000) + (whole >= 10000) + (whole >= 100000) + (whole >= 1000000);
  // A negative zero is shown as zero, with a blank.
  out[0] = value < 0 ? '-' : ' ';
  out[digits + 1] = ' ';
  // The digits from the right, two a step.
  char* at = out + 1 + digits;
  std::uint32_t rest = whole;
  while (rest >= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (rest >= 10) {
    std::memcpy(at - 2, kDigitPairs + 2 * rest, 2);
  } else {
    at[-1] = static_cast<char>('0' + rest);
  }
  return digits + 2;
}

PrintedNumber PrintedNumberOf(float value) {
  PrintedNumber printed{};
  if (const NumberCell* cell = TabledNumber(value)) {
    std::memcpy(printed.text, cell->text, sizeof cell->text);
    printed.size = cell->size;
    return printed;
  }
  printed.size = SmallWholeNumberText(value, printed.text);
  if (printed.size != 0) return printed;
  const std::string text = NumberText(value);
  std::memcpy(printed.text, text.data(), text.size());
  printed.text[text.size()] = ' ';
  printed.size = text.size() + 1;
  return printed;
}

}  // namespace bw
