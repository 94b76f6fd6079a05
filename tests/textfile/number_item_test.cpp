#include "textfile/number_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/run_error.h"

namespace bw {
namespace {

/// A value, or the code of the RunError raised instead (0 for none).
struct Result {
  float value = 0;
  int code = 0;
};

Result Read(const std::string& text) {
  try {
    return {NumberFromItem(text), 0};
  } catch (const RunError& error) {
    return {0, CodeNumber(error.code)};
  }
}

/// Equal to the bit, so that -0 is told from 0.
bool Same(const Result& a, const Result& b) {
  if (a.code != 0 || b.code != 0) return a.code == b.code;
  return std::memcmp(&a.value, &b.value, sizeof(float)) == 0;
}

std::string Shown(const Result& result) {
  std::ostringstream out;
  if (result.code != 0) {
    out << "RunError " << result.code;
  } else {
    out.precision(9);
    out << result.value << (std::signbit(result.value) ? " (negative)" : "");
  }
  return out.str();
}

std::string Shown(const std::string& text) {
  if (text.size() <= 60) return ::testing::PrintToString(text);
  return ::testing::PrintToString(text.substr(0, 40)) + "... (" + std::to_string(text.size()) + " bytes)";
}

struct Case {
  std::string text;
  Result expected;
};

Result Value(float value) { return {value, 0}; }
Result Error(int code) { return {0, code}; }

const float kLargest = std::numeric_limits<float>::max();
const float kSmallest = std::numeric_limits<float>::denorm_min();

std::vector<Case> Cases() {
  const std::string zeros(29998, '0');
  return {
      // Decimal forms.
      {"45", Value(45)},
      {"+4.5E1", Value(45)},
      {"4.5d1", Value(45)},
      {"4.5D+1", Value(45)},
      {"450e-1", Value(45)},
      {"3.2E1", Value(32)},
      {"32.5", Value(32.5f)},
      {".5", Value(0.5f)},
      {"5.", Value(5)},
      {"-4.5", Value(-4.5f)},
      {"0.1", Value(0.1f)},
      {"1.2.3", Value(1.2f)},
      {"12abc", Value(12)},
      {"5-", Value(5)},
      {"12E", Value(12)},
      {"12E+", Value(12)},
      {"12d-", Value(12)},
      // Through the nearest double: this lies just above the midpoint of 1
      // and the next float, but its nearest double is that midpoint, which
      // goes to the even side.
      {"1.00000005960464477539062500001", Value(1)},
      // No digits.
      {"", Value(0)},
      {"word", Value(0)},
      {"+", Value(0)},
      {"-", Value(0)},
      {".", Value(0)},
      {"--5", Value(0)},
      {"+-5", Value(0)},
      {"E5", Value(0)},
      {"\"32\"", Value(0)},
      {"%", Value(0)},
      // Zero has no sign.
      {"-0", Value(0)},
      {"-0.0E5", Value(0)},
      {"-1E-50", Value(0)},
      // Hexadecimal and octal.
      {"&H2D", Value(45)},
      {"&h2d", Value(45)},
      {"&O55", Value(45)},
      {"&o55", Value(45)},
      {"&55", Value(45)},
      {"&H00000000002D", Value(45)},
      {"&H2DG", Value(45)},
      {"&H1E5", Value(485)},
      {"&O558", Value(45)},
      {"&HFFFF", Value(-1)},
      {"&H8000", Value(-32768)},
      {"&H7FFF", Value(32767)},
      {"&H10000", Value(65536)},
      {"&H7FFFFFFF", Value(2147483648.0f)},
      {"&O17777777777", Value(2147483648.0f)},
      {"&H80000000", Error(6)},
      {"&O20000000000", Error(6)},
      {"&H" + std::string(100, 'F'), Error(6)},
      {"&8", Value(0)},
      {"&H", Value(0)},
      {"&HG", Value(0)},
      {"&", Value(0)},
      // The range of single precision.
      {"3.4028235E38", Value(kLargest)},
      {"-3.4028235E38", Value(-kLargest)},
      {"3.4028235677E38", Value(kLargest)},
      {"3.4028235678E38", Error(6)},
      {"340282356779733661637539395458142568448", Error(6)},  // the midpoint itself
      {"1E39", Error(6)},
      {"-1E39", Error(6)},
      {"1E308", Error(6)},
      {"1E309", Error(6)},
      {"1D400", Error(6)},
      {"1.4E-45", Value(kSmallest)},
      {"1E-40", Value(1e-40f)},
      {"1E-46", Value(0)},
      {"1E-50", Value(0)},
      {"1E-400", Value(0)},
      // Exponents of any size.
      {"1E99999999999999", Error(6)},
      {"1E-99999999999", Value(0)},
      {"0E99999999999999", Value(0)},
      {"1E" + std::string(50, '0') + "2", Value(100)},
      {"1E" + std::string(10000, '9'), Error(6)},
      {"1E-" + std::string(10000, '9'), Value(0)},
      // Mantissas of any length.
      {"45." + zeros, Value(45)},
      {"0." + zeros + "45E30000", Value(45)},
      {std::string(30000, '9') + "E-29999", Value(10)},
      {"1" + std::string(30000, '0'), Error(6)},
      {zeros + "45%", Value(45)},
      // Type marks.
      {"45%", Value(45)},
      {"45!", Value(45)},
      {"45#", Value(45)},
      {"1.5!", Value(1.5f)},
      {"1.5#", Value(1.5f)},
      {"45&", Value(45)},
      {"45%%", Value(45)},
      {"45x%", Value(45)},
      {"1.5%", Error(13)},
      {"45.%", Error(13)},
      {"1E2%", Error(13)},
      {"12E%", Error(13)},
      {"32767%", Value(32767)},
      {"32768%", Error(13)},
      {"-32768%", Value(-32768)},
      {"-32769%", Error(13)},
      {"2147483647&", Value(2147483648.0f)},
      {"-2147483648&", Value(-2147483648.0f)},
      {"2147483648&", Error(13)},
      {"1.0&", Error(13)},
      {"&HFFFF%", Value(-1)},
      {"&H10000%", Error(13)},
      {"&H10000&", Value(65536)},
      {"&H7FFFFFFF&", Value(2147483648.0f)},
      {"1E39%", Error(6)},
      // Tabs and LFs count for nothing, except right after the ampersand.
      {"\t4\n5\t", Value(45)},
      {"-\t4.\n5", Value(-4.5f)},
      {"4\t5\t%", Value(45)},
      {"1.\t5%", Error(13)},
      {"\t&H2D", Value(45)},
      {"&H\t2\nD", Value(45)},
      {"&\tH2D", Value(0)},
      {"&\nO55", Value(0)},
      // Between the ampersand and digits there is no letter to keep apart: the
      // tab or LF counts for nothing, and the digits are octal.
      {"&\t55", Value(45)},
      {"&\n\t55", Value(45)},
      {"&\t\tO55", Value(0)},
      {"&\t8", Value(0)},
  };
}

TEST(NumberFromItemTest, TableOfItems) {
  for (const Case& c : Cases()) {
    Result actual = Read(c.text);
    EXPECT_TRUE(Same(actual, c.expected))
        << "item " << Shown(c.text) << ": got " << Shown(actual) << ", expected " << Shown(c.expected);
  }
}

}  // namespace
}  // namespace bw
