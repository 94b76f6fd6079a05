#pragma once

#include <cstdint>
#include <vector>

#include "settings/settings.h"

namespace bw {

class StatusView;
class TextFiles;

/// What the pass saw on indented lines that a person may need to hear of
/// after a normal end (a setting that selects nothing, lines kept only for
/// their length). Looking for it changes nothing the pass does, and it never
/// fails: the marker column is used here only as far as it converts.
struct PassSightings {
  /// Lines shorter than 40 bytes that carry a selected marker at the marker
  /// column, and the number of the first: kept, since only lines of 40 bytes
  /// or more are tested.
  std::uint64_t shortMarkedLines = 0;
  std::uint64_t firstShortMarkedLine = 0;
  /// Until a line is left out: for each column (the index), how many lines of
  /// 40 bytes or more kept carry their first selected marker there, from
  /// column 11 on. Once a line is left out nothing more is counted here.
  std::vector<std::uint64_t> firstMarkerColumns;
};

/// What a finished pass counted, and the settings it ran with.
struct PassCounts {
  float linesRead = 0.0f;
  float linesDeleted = 0.0f;
  Settings settings;
  PassSightings sightings;
};

/// The whole run: loads the settings, shows the frame, copies the list to
/// "DIR.SAV" without the continuation lines that carry a selected marker, closes
/// both files and shows the summary. Every failure leaves it as a RunError,
/// with the files still open.
PassCounts RunStrippingPass(TextFiles& files, StatusView& view);

}  // namespace bw
