#include "run/marker_column.h"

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

[[noreturn]] void RaiseBadColumn(ErrorCode code, std::string cause) {
  FailureDetail detail;
  detail.cause = std::move(cause);
  detail.hint = "put the column at which the markers begin on line 2 of BRNDL.CFG (32 in most lists)";
  RaiseRunError(code, std::move(detail));
}

}  // namespace

// The fewest digits that read back as the value: in fixed notation for the
// values a column may be written as (40000, 10.5, 0.4), in the C library's
// exponent form beyond (1e+10). (Not the C++ library's to_chars, which brings
// in the maths library for this one message.)
std::string ColumnText(float markerColumn) {
  char text[64] = {};
  const double value = markerColumn;
  const double size = std::fabs(value);
  if (value == 0.0 || (size >= 1e-4 && size < 1e9)) {
    for (int decimals = 0; decimals <= 12; ++decimals) {
      std::snprintf(text, sizeof text, "%.*f", decimals, value);
      if (std::strtof(text, nullptr) == markerColumn) return text;
    }
  }
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtof(text, nullptr) == markerColumn) break;
  }
  return text;
}

std::optional<std::int16_t> RoundedColumn(float markerColumn) {
  const double rounded = RoundHalfToEven(static_cast<double>(markerColumn));
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

std::int16_t ColumnFromMarker(float markerColumn) {
  const std::optional<std::int16_t> column = RoundedColumn(markerColumn);
  if (!column) {
    RaiseBadColumn(ErrorCode::kOverflow, "the marker column in BRNDL.CFG is " + ColumnText(markerColumn) +
                                             ", which is no column " + kColumnsThatWork);
  }
  return *column;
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
