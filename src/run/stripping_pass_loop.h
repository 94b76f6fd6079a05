#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/call_site.h"
#include "core/termination.h"
#include "run/marker_search.h"
#include "run/marker_test.h"
#include "run/status_view.h"
#include "run/stripping_pass.h"
#include "settings/settings.h"
#include "textfile/text_files.h"

// The pass's loop, for any view with the operations of StatusView: the
// program runs it on its own status screen, whose calls can then be inlined
// into the loop; everything else runs it through StatusView.

namespace bw {
namespace stripping {

constexpr int kListFileNumber = 10;
constexpr int kOutputFileNumber = 11;
constexpr const char* kOutputPath = "DIR.SAV";
constexpr std::size_t kIndent = 10;
constexpr float kShortestTestedLine = 40.0f;
constexpr std::string_view kFilesMarker = "Files: ";
constexpr std::string_view kUploadedMarker = "Uploaded by: ";
constexpr float kFilesMatch = 999.0f;
constexpr float kUploadedMatch = 888.0f;

inline bool IsIndented(std::string_view line) {
  return line.size() >= kIndent && std::memcmp(line.data(), "          ", kIndent) == 0;
}

// The marker column as the marker tests use it. The conversion and the
// check of the column depend on the settings alone, so once a test has gone
// through both they give the same again; the first test makes them (and
// fails where they fail, at its own call), later ones only note their calls.
class MarkerColumn {
 public:
  explicit MarkerColumn(float markerColumn) : markerColumn_(markerColumn) {}

  // One marker test: the column converted, and the piece taken from it.
  [[gnu::always_inline]] bool Carries(std::string_view line, std::string_view marker, CallSite columnSite,
                                      CallSite pieceSite) {
    NoteCall(columnSite);
    if (!known_) return CarriesFirst(line, marker, pieceSite);
    NoteCall(pieceSite);
    // The piece from a column at or past the line's end is empty, and a
    // shorter piece is no marker.
    return line.size() >= start_ + marker.size() &&
           std::memcmp(line.data() + start_, marker.data(), marker.size()) == 0;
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

// The warnings' look at an indented line shorter than 40 bytes: whether it
// carries a selected marker at the marker column, where only its length keeps
// it from the marker test. The column is taken once, at the start, by a
// conversion that cannot fail, so no run fails earlier or elsewhere for it;
// one that does not convert, or lies inside the indent, looks at nothing.
class ShortLineLook {
 public:
  ShortLineLook(float markerColumn, SelectedMarkers markers) {
    const std::optional<std::int16_t> column = RoundedColumn(markerColumn);
    if (!column || *column <= static_cast<int>(kIndent)) return;
    start_ = static_cast<std::size_t>(*column - 1);
    markers_ = markers;
  }

  bool Carries(std::string_view line) const {
    return (markers_.files && Has(line, kFilesMarker)) || (markers_.uploaded && Has(line, kUploadedMarker));
  }

 private:
  bool Has(std::string_view line, std::string_view marker) const {
    return line.size() >= start_ + marker.size() &&
           std::memcmp(line.data() + start_, marker.data(), marker.size()) == 0;
  }

  std::size_t start_ = 0;
  SelectedMarkers markers_{false, false};
};

// A line of 40 bytes or more kept while nothing has been left out: the
// column of its first selected marker, if it has one, is counted.
inline void NoteFirstMarker(PassSightings& sightings, int column) {
  if (column == 0) return;
  std::vector<std::uint64_t>& columns = sightings.firstMarkerColumns;
  if (static_cast<std::size_t>(column) >= columns.size()) columns.resize(static_cast<std::size_t>(column) + 1);
  ++columns[static_cast<std::size_t>(column)];
}

}  // namespace stripping

template <class View>
PassCounts RunStrippingPassOn(TextFiles& files, View& view) {
  PassCounts counts;
  // The line as the list file hands it over: it holds until the next read.
  std::string_view currentLine;
  float lineLength = 0.0f;
  float matchKind = 0.0f;

  // DIR.SAV is one of the run's files from the start, before its opening:
  // nothing meant for standard output or error may go into it.
  files.NoteRunFile(stripping::kOutputPath);
  const Settings settings = LoadSettings(files);
  view.ShowFrame();
  // Both files are kept as their openings give them: their numbers and modes
  // stay what they are for the whole loop, so no line looks them up again.
  NoteCall(CallSite::kListOpen);
  TextFile& list = files.OpenForReading(settings.listPath, stripping::kListFileNumber);
  NoteCall(CallSite::kOutputOpen);
  TextFile& output = files.OpenForWriting(stripping::kOutputPath, stripping::kOutputFileNumber);

  stripping::MarkerColumn markerColumn(settings.markerColumn);
  const bool testFiles = settings.action != "U";
  const bool testUploaded = settings.action != "F";
  // What the warnings after a normal end need, looked for on indented lines
  // only: no more than a few instructions for any other line.
  const SelectedMarkers selected{testFiles, testUploaded};
  const stripping::ShortLineLook shortLineLook(settings.markerColumn, selected);
  bool nothingLeftOut = true;

  for (;;) {
    // A terminating signal only ends the run between lines, never inside a write.
    CheckTermination();
    NoteCall(CallSite::kListAtEnd);
    if (files.AtEnd(list)) break;
    view.ShowStatus(Step::kReading);
    NoteCall(CallSite::kListReadLine);
    currentLine = files.NextLine(list);
    // A Counter stops at 2^24, where adding 1.0 no longer changes a float.
    counts.linesRead += 1.0f;
    lineLength = static_cast<float>(currentLine.size());
    view.ShowLine(lineLength, currentLine);
    if (stripping::IsIndented(currentLine)) {
      view.ShowStatus(Step::kChecking);
      if (lineLength >= stripping::kShortestTestedLine) {
        if (testFiles &&
            markerColumn.Carries(currentLine, stripping::kFilesMarker, CallSite::kFilesColumn, CallSite::kFilesPiece)) {
          matchKind = stripping::kFilesMatch;
        }
        if (testUploaded && markerColumn.Carries(currentLine, stripping::kUploadedMarker, CallSite::kUploadedColumn,
                                                 CallSite::kUploadedPiece)) {
          matchKind = stripping::kUploadedMatch;
        }
        if (matchKind != 0.0f) {
          view.ShowStatus(matchKind == stripping::kFilesMatch ? Step::kType1 : Step::kType2);
          counts.linesDeleted += 1.0f;
          view.ShowDeleted(counts.linesDeleted);
          nothingLeftOut = false;
        } else if (nothingLeftOut) {
          stripping::NoteFirstMarker(counts.sightings, FirstMarkerColumn(currentLine, selected));
        }
      } else if (shortLineLook.Carries(currentLine)) {
        if (counts.sightings.shortMarkedLines++ == 0) {
          counts.sightings.firstShortMarkedLine = files.ItemsRead(stripping::kListFileNumber);
        }
      }
    }
    if (matchKind == 0.0f) {
      NoteCall(CallSite::kOutputWriteLine);
      files.WriteLine(output, currentLine);
      view.ShowStatus(Step::kWriting);
    }
    matchKind = 0.0f;
  }

  NoteCall(CallSite::kListClose);
  files.Close(stripping::kListFileNumber);
  NoteCall(CallSite::kOutputClose);
  files.Close(stripping::kOutputFileNumber);
  currentLine = {};
  view.ShowLine(lineLength, currentLine);
  // A request that came after the last line (during the closing, say) ends
  // the run before its summary: a summary on show means the run finished.
  CheckTermination();
  view.ShowSummary(counts.linesRead, counts.linesDeleted);
  counts.settings = settings;
  return counts;
}

}  // namespace bw
