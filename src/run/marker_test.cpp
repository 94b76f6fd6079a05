#include "run/marker_test.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/run_error.h"

namespace bw {
namespace {

// To the nearest whole number, halves to the even one, as std::nearbyint does
// in the default rounding mode, without the maths library: once 2^52 is
// added, a double has no bits left for a fraction, so the addition itself
// rounds, and taking 2^52 away again is exact. Larger values, infinities and
// NaN are already whole or stay what they are. (The program needs nothing
// else from the maths library, whose pages it then does not map.)
double RoundHalfToEven(double value) {
  constexpr double kNoFractionFrom = 4503599627370496.0;  // 2^52
  if (!(std::fabs(value) < kNoFractionFrom)) return value;
  return value < 0 ? (value - kNoFractionFrom) + kNoFractionFrom : (value + kNoFractionFrom) - kNoFractionFrom;
}

constexpr const char* kColumnsThatWork = "(11 to 32,767 work)";

// The fewest significant digits (in the C library's %g form) that read back
// as `value`: 40000, 1e+10, 32767.5. (Not the C++ library's to_chars, which
// brings in the maths library for this one message.)
std::string ShortestText(float value) {
  char text[32] = {};
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

[[noreturn]] void RaiseBadColumn(ErrorCode code, std::string cause) {
  FailureDetail detail;
  detail.cause = std::move(cause);
  detail.hint = "put the column at which the markers begin on line 2 of BRNDL.CFG (32 in most lists)";
  RaiseRunError(code, std::move(detail));
}

}  // namespace

std::int16_t ColumnFromMarker(float markerColumn) {
  const double rounded = RoundHalfToEven(static_cast<double>(markerColumn));
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    RaiseBadColumn(ErrorCode::kOverflow, "the marker column in BRNDL.CFG is " + ShortestText(markerColumn) +
                                             ", which is no column " + kColumnsThatWork);
  }
  return static_cast<std::int16_t>(rounded);
}

std::string_view TakePiece(std::string_view line, int column, std::size_t length) {
  if (column < 1) {
    RaiseBadColumn(ErrorCode::kIllegalFunctionCall, "the marker column in BRNDL.CFG comes to " +
                                                        std::to_string(column) + ", which is no column " +
                                                        kColumnsThatWork);
  }
  const auto start = static_cast<std::size_t>(column - 1);
  if (start >= line.size()) return {};
  return line.substr(start, length);
}

}  // namespace bw
