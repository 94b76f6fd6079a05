#include "run/marker_test.h"

#include <cmath>

#include "frame/run_error.h"

namespace bw {
namespace {
constexpr int kOverflow = 6;
constexpr int kIllegalFunctionCall = 5;
}  // namespace

std::int16_t ColumnFromMarker(float markerColumn) {
  // nearbyint rounds in the default mode, to nearest with halves to even.
  const double rounded = std::nearbyint(static_cast<double>(markerColumn));
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) RaiseRunError(kOverflow);
  return static_cast<std::int16_t>(rounded);
}

std::string_view TakePiece(std::string_view line, int column, std::size_t length) {
  if (column < 1) RaiseRunError(kIllegalFunctionCall);
  const auto start = static_cast<std::size_t>(column - 1);
  if (start >= line.size()) return {};
  return line.substr(start, length);
}

}  // namespace bw
