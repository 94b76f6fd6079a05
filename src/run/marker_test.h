#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

/// markerColumn as a column: rounded to the nearest integer, halves to the even
/// neighbour; a result outside -32768 to 32767 raises RunError 6 ("Overflow").
std::int16_t ColumnFromMarker(float markerColumn);

/// markerColumn rounded as ColumnFromMarker rounds it, or nothing where that
/// would fail; it never raises, so what only looks (the warnings' counts) can
/// use it at any moment without changing where a run fails.
std::optional<std::int16_t> RoundedColumn(float markerColumn);

/// markerColumn in the fewest significant digits that read back as it: 32,
/// 10.5, 40000, 1e+10.
std::string ColumnText(float markerColumn);

/// The `length` bytes of `line` from 1-based `column`, or fewer where the line
/// ends sooner, or none when the column lies past its end. A column below 1
/// raises RunError 5 ("Illegal function call").
std::string_view TakePiece(std::string_view line, int column, std::size_t length);

}  // namespace bw
