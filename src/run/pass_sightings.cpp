/*
 * Sets up the short-line look from the run's settings and tallies first markers by column.
 */
#include "run/pass_sightings.h"

#include <optional>

#include "run/marker_column.h"

namespace bw {

void PassSightings::Begin(const Settings& settings) {
  settings_ = settings;
  selected_ = MarkersSelectedBy(settings.action);
  const std::optional<std::int16_t> column = RoundedColumn(settings.markerColumn);
  // Leaving here keeps shortLook_ selecting nothing, so no short line is counted.
  if (!column || *column <= static_cast<int>(kIndent)) return;
  shortStart_ = static_cast<std::size_t>(*column - 1);
  shortLook_ = selected_;
}

void PassSightings::NoteFirstMarker(int column) {
  const auto at = static_cast<std::size_t>(column);
  // The column itself is the index: column 32 needs 33 entries.
  if (at >= firstMarkerColumns_.size()) firstMarkerColumns_.resize(at + 1);
  ++firstMarkerColumns_[at];
}

}  // namespace bw
