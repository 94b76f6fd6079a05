// The value of a number item from any text: never a crash, always a finite
// number, and no failure but 6 (out of range) or 13 (a type mark the value
// does not fit). Plain decimals are also checked against the C library.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "textfile/number_item.h"

namespace bw::fuzz {
namespace {

// A sign, digits and at most one point, nothing else, at most 30 bytes: the
// nearest double by strtod, then the nearest float.
bool IsPlainDecimal(const std::string& text) {
  if (text.empty() || text.size() > 30) return false;
  std::size_t at = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  bool digit = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (text[at] >= '0' && text[at] <= '9') {
      digit = true;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw::fuzz;
  const std::string text(reinterpret_cast<const char*>(data), size);
  float value = 0;
  const int code = CodeOf([&] { value = bw::NumberFromItem(text); });
  BW_REQUIRE(code == 0 || code == 6 || code == 13, "a number item fails only with 6 or 13",
             "code " + std::to_string(code) + " for " + Shown(text));
  if (code != 0) return 0;
  BW_REQUIRE(std::isfinite(value), "a number item is finite", Shown(text));
  if (IsPlainDecimal(text)) {
    // Thirty digits stay far inside the single-precision range.
    const float expected = static_cast<float>(std::strtod(text.c_str(), nullptr));
    BW_REQUIRE(value == expected, "a plain decimal is the nearest float to the nearest double",
               Shown(text) + " gave " + std::to_string(value));
  }
  return 0;
}
