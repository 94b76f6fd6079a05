#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/call_site.h"
#include "run/stripping_rule.h"

// The marker column: the settings' number as the column at which a marker
// must begin, and the marker tests at it.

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

/// The marker column as the pass's marker tests use it. The conversion and the
/// check of the column depend on the settings alone, so once a test has gone
/// through both they give the same again; the first test makes them (and
/// fails where they fail, at its own call), later ones only note their calls.
class MarkerColumn {
 public:
  explicit MarkerColumn(float markerColumn) : markerColumn_(markerColumn) {}

  /// One marker test: the column converted (noted as `columnSite`) and the
  /// piece taken from it (`pieceSite`); whether the piece is `marker`.
  [[gnu::always_inline]] bool Carries(std::string_view line, std::string_view marker, CallSite columnSite,
                                      CallSite pieceSite) {
    NoteCall(columnSite);
    if (!known_) return CarriesFirst(line, marker, pieceSite);
    NoteCall(pieceSite);
    // The piece from a column at or past the line's end is empty, and a
    // shorter piece is no marker.
    return MarkerAt(line, start_, marker);
  }

 private:
  bool CarriesFirst(std::string_view line, std::string_view marker, CallSite pieceSite) {
    const int column = ColumnFromMarker(markerColumn_);
    NoteCall(pieceSite);
    const bool carries = TakePiece(line, column, marker.size()) == marker;
    // TakePiece has accepted the column, so it is 1 or more.
    start_ = static_cast<std::size_t>(column - 1);
    known_ = true;
    return carries;
  }

  float markerColumn_;
  bool known_ = false;
  std::size_t start_ = 0;
};

}  // namespace bw
