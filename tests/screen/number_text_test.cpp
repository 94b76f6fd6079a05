#include "screen/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "screen/decimal_expansion.h"

namespace bw {
namespace {

// Whether the 16-digit expansion gives the digits that the C++ library's
// correctly rounded conversion writes for the same value (a float widens to
// a double exactly). to_chars is written apart from the C library's printf,
// which the expansion uses, so the two do not share a fault.
::testing::AssertionResult MatchesPrintedDigits(float magnitude) {
  char printed[40] = {};
  std::to_chars(std::begin(printed), std::end(printed) - 1, static_cast<double>(magnitude),
                std::chars_format::scientific, 15);
  // "d.ddddddddddddddde±xx"
  std::string expected(1, printed[0]);
  expected.append(printed + 2, 15);
  const int expectedExponent = std::atoi(printed + 18) - 15;
  const DecimalExpansion expansion = ExpandToSixteenDigits(magnitude);
  const std::string digits(expansion.digits.begin(), expansion.digits.end());
  if (digits == expected && expansion.exponent == expectedExponent) return ::testing::AssertionSuccess();
  char bits[16];
  std::snprintf(bits, sizeof bits, "%08x", static_cast<unsigned>(std::bit_cast<std::uint32_t>(magnitude)));
  return ::testing::AssertionFailure() << "bits " << bits << ": printed " << printed << ", expanded " << digits << " e"
                                       << expansion.exponent;
}

struct Case {
  float value;
  const char* text;
};

// Each value of the tables also checks the digits its text is made from.
void ExpectTexts(const std::initializer_list<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.text)
        << "value " << std::hexfloat << c.value << std::defaultfloat << " (" << c.value << ")";
    if (c.value != 0 && std::isfinite(c.value)) {
      EXPECT_TRUE(MatchesPrintedDigits(std::fabs(c.value)));
    }
  }
}

TEST(NumberText, TableOfForms) {
  ExpectTexts({
      {0.0f, " 0"},
      {5.0f, " 5"},
      {1234.0f, " 1234"},
      {-5.0f, "-5"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {16777216.0f, " 1.677722E+07"},
      {0.5f, " .5"},
      {123.456f, " 123.456"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.01234567f, " 1.234567E-02"},
  });
}

TEST(NumberText, WholeNumbers) {
  ExpectTexts({
      {1.0f, " 1"},
      {10.0f, " 10"},
      {1000000.0f, " 1000000"},
      {1234567.0f, " 1234567"},
      {-9999999.0f, "-9999999"},
      // Eight digits round on the eighth: 5 and more go up.
      {12345675.0f, " 1.234568E+07"},
      {12345674.0f, " 1.234567E+07"},
      {12345665.0f, " 1.234567E+07"},
      {16777215.0f, " 1.677722E+07"},
      {16777214.0f, " 1.677721E+07"},
      {10000005.0f, " 1.000001E+07"},
      {-12345678.0f, "-1.234568E+07"},
      // Whole numbers past 2^24 take the general way.
      {16777218.0f, " 1.677722E+07"},
      {100000000.0f, " 1E+08"},
      {1e10f, " 1E+10"},
      {-1e10f, "-1E+10"},
  });
}

TEST(NumberText, SignOfZero) { ExpectTexts({{-0.0f, " 0"}}); }

TEST(NumberText, FractionsAndRounding) {
  ExpectTexts({
      // The float nearest 1.9999999 is 1.99999988...: its eighth digit raises
      // the seventh and the carry runs through to 2.
      {1.9999999f, " 2"},
      {-1.9999999f, "-2"},
      // Seven nines raised become a 1 one place up, in fixed and exponent form.
      {0.01f, " .01"},          // 9.999999776...E-03
      {0.000001f, " .000001"},  // 9.999999974...E-07
      {1e-8f, " 1E-08"},        // 9.999999939...E-09
      {99999997952.0f, " 1E+11"},
      {1000000.5f, " 1000001"},  // exactly 10000005 × 10^-1: a 5 rounds up
      {123456.7f, " 123456.7"},
      {1.234567f, " 1.234567"},
      {0.1234567f, " .1234567"},
      {0.1f, " .1"},
      {-0.5f, "-.5"},
      {-123.456f, "-123.456"},
      {2.5f, " 2.5"},
      // More than 7 places after the point take the exponent form.
      {0.00012345f, " 1.2345E-04"},  // 1.234499941...E-04 rounds to 1.2345
      {0.00000012f, " 1.2E-07"},
      {-0.00000015f, "-1.5E-07"},
  });
}

TEST(NumberText, ExtremesNeedTwoExponentDigits) {
  ExpectTexts({
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
  });
}

TEST(NumberText, WholeNumbersBelowTenMillionAreTheirDigits) {
  // Spread over the whole range, with the powers of ten and their neighbours.
  for (std::uint32_t n = 1; n < 10000000; n = n < 100 ? n + 1 : n + 9973) {
    ASSERT_EQ(NumberText(static_cast<float>(n)), " " + std::to_string(n)) << n;
    ASSERT_EQ(NumberText(-static_cast<float>(n)), "-" + std::to_string(n)) << n;
  }
  for (std::uint32_t power = 10; power < 10000000; power *= 10) {
    for (std::uint32_t n : {power - 1, power, power + 1}) {
      ASSERT_EQ(NumberText(static_cast<float>(n)), " " + std::to_string(n)) << n;
    }
  }
}

// The screen's shortcut for small whole numbers writes what NumberText and a
// blank give, and takes no other value.
TEST(NumberText, TheShortcutForSmallWholeNumbersGivesTheSameText) {
  std::vector<float> values = {0.0f, -0.0f, 9999999.0f, -9999999.0f};
  for (std::uint32_t n = 1; n < 10000000; n = n < 200 ? n + 1 : n * 3 + 7) {
    values.push_back(static_cast<float>(n));
    values.push_back(-static_cast<float>(n));
  }
  for (std::uint32_t power = 10; power < 10000000; power *= 10) {
    for (const std::uint32_t n : {power - 1, power, power + 1}) values.push_back(static_cast<float>(n));
  }
  for (const float value : values) {
    char text[16];
    const std::size_t size = SmallWholeNumberText(value, text);
    ASSERT_EQ(std::string(text, size), NumberText(value) + " ") << value;
  }
  for (const float value :
       {10000000.0f, 16777216.0f, 0.5f, -2.5f, 1e-7f, 1e30f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
    char text[16];
    EXPECT_EQ(SmallWholeNumberText(value, text), 0u) << value;
  }
}

TEST(DecimalExpansion, MatchesCorrectlyRoundedSixteenDigits) {
  // Every exponent field, with low, high and scattered significands.
  for (std::uint32_t field = 0; field < 255; ++field) {
    for (std::uint32_t significand : {0x000001u, 0x000002u, 0x7FFFFFu, 0x400000u, 0x123457u, 0x555555u}) {
      if (field == 0 && significand == 0) continue;
      ASSERT_TRUE(MatchesPrintedDigits(std::bit_cast<float>(field << 23 | significand)));
    }
  }
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 40009) {
    ASSERT_TRUE(MatchesPrintedDigits(std::bit_cast<float>(bits)));
  }
}

// Every whole number up to 2^24 is exact, and its expansion is its own digits
// (here from the integer to_chars) padded with zeros: a reference that needs
// no rounding at all.
TEST(DecimalExpansion, EveryWholeNumberUpTo2To24IsItsDigits) {
  for (std::uint32_t n = 1; n <= 16777216; ++n) {
    char text[8];
    char* end = std::to_chars(std::begin(text), std::end(text), n).ptr;
    const auto count = static_cast<std::size_t>(end - text);
    const DecimalExpansion expansion = ExpandToSixteenDigits(static_cast<float>(n));
    const auto padding = expansion.digits.begin() + static_cast<std::ptrdiff_t>(count);
    if (!std::equal(std::begin(text), end, expansion.digits.begin()) ||
        !std::all_of(padding, expansion.digits.end(), [](char digit) { return digit == '0'; }) ||
        expansion.exponent != static_cast<int>(count) - 16) {
      FAIL() << n << " gave " << std::string(expansion.digits.begin(), expansion.digits.end()) << " e"
             << expansion.exponent;
    }
  }
}

// Ten million finite positive floats drawn from all bit patterns alike, so
// that every exponent is sampled as often as the others; one million under
// the sanitizers.
TEST(DecimalExpansion, ARandomSampleMatchesCorrectlyRoundedSixteenDigits) {
#ifdef BRINDLEWHEAT_SANITIZED
  constexpr int kSample = 1'000'000;
#else
  constexpr int kSample = 10'000'000;
#endif
  std::mt19937 patterns(20261223);
  for (int drawn = 0; drawn < kSample;) {
    const std::uint32_t bits = patterns() & 0x7FFFFFFFu;
    if (bits == 0 || bits >= 0x7F800000u) continue;
    ++drawn;
    ASSERT_TRUE(MatchesPrintedDigits(std::bit_cast<float>(bits)));
  }
}

}  // namespace
}  // namespace bw
