#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "run/marker_search.h"
#include "run/stripping_rule.h"
#include "settings/settings.h"

namespace bw {

/// What the pass shows its watcher of indented lines, for the warnings after
/// a normal end (a setting that selects nothing, lines kept only for their
/// length). Watching changes nothing the pass does, and it never fails: the
/// marker column is used here only as far as it converts.
class PassSightings {
 public:
  /// The settings the pass runs with, once, before its first line.
  void Begin(const Settings& settings);

  /// One indented line, once the pass has decided on it: `leftOut` whether it
  /// was left out, `lineNumber` its number in the list.
  [[gnu::always_inline]] void SeeIndentedLine(std::string_view line, bool leftOut, std::uint64_t lineNumber) {
    if (line.size() >= kShortestTestedLine) {
      if (leftOut) {
        nothingLeftOut_ = false;
      } else if (nothingLeftOut_) {
        if (const int column = FirstMarkerColumn(line, selected_)) NoteFirstMarker(column);
      }
    } else if (CarriesAtShortLook(line)) {
      if (shortMarkedLines_++ == 0) firstShortMarkedLine_ = lineNumber;
    }
  }

  /// The settings the pass gave Begin.
  const Settings& SettingsOfRun() const { return settings_; }
  /// Lines shorter than kShortestTestedLine that carry a selected marker at
  /// the marker column, and the number of the first: kept, since only longer
  /// lines are tested.
  std::uint64_t ShortMarkedLines() const { return shortMarkedLines_; }
  std::uint64_t FirstShortMarkedLine() const { return firstShortMarkedLine_; }
  /// Until a line is left out: for each column (the index), how many tested
  /// lines kept carry their first selected marker there, from column 11 on.
  /// Once a line is left out nothing more is counted here.
  const std::vector<std::uint64_t>& FirstMarkerColumns() const { return firstMarkerColumns_; }

 private:
  // A short line's look: whether it carries a selected marker at the marker
  // column, where only its length keeps it from the marker test. The column
  // is taken once, by Begin, through a conversion that cannot fail, so no run
  // fails earlier or elsewhere for it; one that does not convert, or lies
  // inside the indent, selects no marker here.
  bool CarriesAtShortLook(std::string_view line) const {
    return (shortLook_.files && MarkerAt(line, shortStart_, kFilesMarker)) ||
           (shortLook_.uploaded && MarkerAt(line, shortStart_, kUploadedMarker));
  }
  // A tested line kept while nothing has been left out has its first selected
  // marker at `column`: counted.
  void NoteFirstMarker(int column);

  Settings settings_;
  SelectedMarkers selected_;
  SelectedMarkers shortLook_{false, false};
  std::size_t shortStart_ = 0;
  bool nothingLeftOut_ = true;
  std::uint64_t shortMarkedLines_ = 0;
  std::uint64_t firstShortMarkedLine_ = 0;
  std::vector<std::uint64_t> firstMarkerColumns_;
};

}  // namespace bw
