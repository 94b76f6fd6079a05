#include "screen/decimal_expansion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bw {
namespace {

// A whole number large enough for m × 5^149 (below 2^372), the largest
// numerator a single-precision value needs, in 32-bit limbs, lowest first.
class WholeNumber {
 public:
  explicit WholeNumber(std::uint32_t value) { limbs_[0] = value; }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[used_++] = static_cast<std::uint32_t>(carry);
  }

  // Divides in place and returns the remainder.
  std::uint32_t DivideBy(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = used_; i-- > 0;) {
      const std::uint64_t part = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    while (used_ > 1 && limbs_[used_ - 1] == 0) --used_;
    return static_cast<std::uint32_t>(remainder);
  }

  bool IsZero() const { return used_ == 1 && limbs_[0] == 0; }

  // All decimal digits, most significant first.
  std::string Digits() {
    std::string reversed;
    while (!IsZero()) {
      std::uint32_t chunk = DivideBy(1000000000);
      for (int i = 0; i < 9; ++i) {
        reversed.push_back(static_cast<char>('0' + chunk % 10));
        chunk /= 10;
      }
    }
    while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
    return {reversed.rbegin(), reversed.rend()};
  }

 private:
  std::array<std::uint32_t, 13> limbs_{};
  std::size_t used_ = 1;
};

// Raises the digit string by one unit in its last place; returns true when
// the carry ran out of the front (all nines), leaving all zeros.
bool RaiseLast(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace

DecimalExpansion ExpandToSixteenDigits(float magnitude) {
  // A single-precision value is exactly significand × 2^power.
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t field = (bits >> 23) & 0xFF;
  std::uint32_t significand = bits & 0x7FFFFF;
  int power = -149;
  if (field != 0) {
    significand |= 0x800000;
    power = static_cast<int>(field) - 150;
  }

  // As a whole number times a power of ten: 2^-k is 5^k × 10^-k.
  WholeNumber whole(significand);
  int exponent = 0;
  if (power >= 0) {
    for (int i = 0; i < power; ++i) whole.MultiplyBy(2);
  } else {
    for (int i = 0; i < -power; ++i) whole.MultiplyBy(5);
    exponent = power;
  }
  std::string digits = whole.Digits();

  if (digits.size() > 16) {
    const std::size_t dropped = digits.size() - 16;
    const char first = digits[16];
    const bool restIsZero = std::all_of(digits.begin() + 17, digits.end(), [](char c) { return c == '0'; });
    const bool lastIsOdd = (digits[15] - '0') % 2 == 1;
    digits.resize(16);
    exponent += static_cast<int>(dropped);
    if (first > '5' || (first == '5' && (!restIsZero || lastIsOdd))) {
      if (RaiseLast(digits)) {
        digits[0] = '1';
        ++exponent;
      }
    }
  } else {
    exponent -= static_cast<int>(16 - digits.size());
    digits.resize(16, '0');
  }

  DecimalExpansion expansion;
  std::copy(digits.begin(), digits.end(), expansion.digits.begin());
  expansion.exponent = exponent;
  return expansion;
}

}  // namespace bw
