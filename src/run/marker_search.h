#pragma once

#include <string_view>

#include "run/stripping_rule.h"

namespace bw {

/// The 1-based column at which the first selected marker of `line` begins,
/// looked for from column 11 (the first behind the indent) on; 0 when none
/// does. A marker counts only whole, up to its closing blank. Where SSE2 is
/// there, sixteen bytes a step are looked at for the markers' first letters;
/// the result is FirstMarkerColumnPlain's.
int FirstMarkerColumn(std::string_view line, SelectedMarkers markers);

/// The same, byte by byte: the rule the fast form must equal.
int FirstMarkerColumnPlain(std::string_view line, SelectedMarkers markers);

}  // namespace bw
