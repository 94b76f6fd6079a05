#include "textfile/number_item.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ascii.h"
#include "core/run_error.h"

namespace bw {

namespace {

/// Where the nearest single-precision number stops being finite: halfway
/// between the largest float, 2^128 - 2^104, and 2^128 (a tie rounds to the
/// even side, which is 2^128).
const double kSingleLimit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

/// A decimal exponent beyond which nothing the text can say changes the
/// outcome; larger ones are held here so that no count overflows.
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

/// The number read from the start of the item.
struct Number {
  double value = 0;
  bool hasDigits = false;
  bool whole = true;  ///< written without point or exponent
  std::size_t end = 0;
};

/// The item without its tabs and LFs (except one directly after an ampersand,
/// which stays in the way of the letter), with a to z as capitals.
std::string Normalised(std::string_view itemText) {
  std::string text;
  text.reserve(itemText.size());
  for (char byte : itemText) {
    bool ignorable = byte == '\t' || byte == '\n';
    if (ignorable && !(!text.empty() && text.back() == '&')) continue;
    text.push_back(AsciiUpper(byte));
  }
  return text;
}

int DigitValue(char byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return 99;
}

/// &H hexadecimal, &O octal, or octal from the byte after a bare ampersand.
Number RadixNumber(std::string_view text) {
  Number number;
  std::size_t pos = 1;
  int base = 8;
  if (pos < text.size() && (text[pos] == '\t' || text[pos] == '\n')) {
    // The tab or LF kept after the ampersand only keeps an H or O from being
    // read as the letter of the base; digits behind it are octal digits.
    ++pos;
  } else if (pos < text.size() && text[pos] == 'H') {
    base = 16;
    ++pos;
  } else if (pos < text.size() && text[pos] == 'O') {
    ++pos;
  }
  std::uint64_t value = 0;
  for (; pos < text.size() && DigitValue(text[pos]) < base; ++pos) {
    value = value * base + DigitValue(text[pos]);
    if (value > 0x7FFFFFFF) RaiseRunError(ErrorCode::kOverflow);
    number.hasDigits = true;
  }
  // Up to FFFF the digits are a 16-bit two's-complement integer.
  number.value =
      (value >= 0x8000 && value <= 0xFFFF) ? static_cast<double>(value) - 0x10000 : static_cast<double>(value);
  number.end = pos;
  return number;
}

/// The significant digits of a decimal mantissa: the value is 0.digits times
/// ten to the power `scale`.
struct Mantissa {
  std::string digits;
  std::int64_t scale = 0;
};

std::size_t ReadMantissa(std::string_view text, std::size_t pos, Mantissa& mantissa, Number& number) {
  bool seenPoint = false;
  for (; pos < text.size(); ++pos) {
    char byte = text[pos];
    if (byte == '.' && !seenPoint) {
      seenPoint = true;
      number.whole = false;
      continue;
    }
    if (byte < '0' || byte > '9') break;
    number.hasDigits = true;
    if (mantissa.digits.empty() && byte == '0') {
      if (seenPoint) --mantissa.scale;
      continue;
    }
    mantissa.digits.push_back(byte);
    if (!seenPoint) ++mantissa.scale;
  }
  return pos;
}

/// An E or D, an optional sign and digits; without digits the exponent is 0.
std::size_t ReadExponent(std::string_view text, std::size_t pos, std::int64_t& exponent, Number& number) {
  if (pos >= text.size() || (text[pos] != 'E' && text[pos] != 'D')) return pos;
  number.whole = false;
  ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    exponent = std::min(exponent * 10 + (text[pos] - '0'), kExponentCap);
  }
  if (negative) exponent = -exponent;
  return pos;
}

/// The nearest double to 0.digits times ten to `scale`; beyond its range: 6.
double NearestDouble(const Mantissa& mantissa, std::int64_t scale) {
  if (mantissa.digits.empty() || scale < -400) return 0;
  if (scale > 400) RaiseRunError(ErrorCode::kOverflow);
  std::string normal = "0." + mantissa.digits + "e" + std::to_string(scale);
  double value = std::strtod(normal.c_str(), nullptr);
  if (std::isinf(value)) RaiseRunError(ErrorCode::kOverflow);
  return value;
}

Number DecimalNumber(std::string_view text) {
  Number number;
  std::size_t pos = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) negative = text[pos++] == '-';
  Mantissa mantissa;
  pos = ReadMantissa(text, pos, mantissa, number);
  std::int64_t exponent = 0;
  if (number.hasDigits) pos = ReadExponent(text, pos, exponent, number);
  number.value = NearestDouble(mantissa, mantissa.scale + exponent);
  if (negative) number.value = -number.value;
  number.end = pos;
  return number;
}

[[noreturn]] void RaiseMismatch(std::string_view text, std::string rule) {
  FailureDetail detail;
  detail.typed = text;
  detail.cause = std::move(rule);
  detail.hint = "write the column without the type mark (32 rather than 32.5%)";
  RaiseRunError(ErrorCode::kTypeMismatch, std::move(detail));
}

/// The one type mark directly after the number, if any.
void CheckTypeMark(const Number& number, std::string_view text) {
  if (number.end >= text.size()) return;
  char mark = text[number.end];
  double value = number.value;
  if (mark == '%' && !(number.whole && value >= -32768 && value <= 32767)) {
    RaiseMismatch(text, "a number marked % must be a whole number from -32,768 to 32,767, without point or exponent");
  }
  if (mark == '&' && !(number.whole && value >= -2147483648.0 && value <= 2147483647.0)) {
    RaiseMismatch(text,
                  "a number marked & must be a whole number from -2,147,483,648 to 2,147,483,647, without point or "
                  "exponent");
  }
}

float NearestSingle(double value) {
  if (std::fabs(value) >= kSingleLimit) RaiseRunError(ErrorCode::kOverflow);
  float single = static_cast<float>(value);
  return single == 0 ? 0.0f : single;  // no negative zero
}

}  // namespace

float NumberFromItem(std::string_view itemText) {
  std::string text = Normalised(itemText);
  Number number = (!text.empty() && text[0] == '&') ? RadixNumber(text) : DecimalNumber(text);
  if (!number.hasDigits) return 0;
  float single = NearestSingle(number.value);
  CheckTypeMark(number, text);
  return single;
}

}  // namespace bw
