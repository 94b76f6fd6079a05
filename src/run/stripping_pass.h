#pragma once

#include <string_view>

#include "core/call_site.h"
#include "core/termination.h"
#include "run/marker_column.h"
#include "run/pass_sightings.h"
#include "run/status_view.h"
#include "run/stripping_rule.h"
#include "settings/settings.h"
#include "textfile/text_files.h"

namespace bw {

/// What a finished pass counted.
struct PassCounts {
  float linesRead = 0.0f;
  float linesDeleted = 0.0f;
};

/// The whole run: loads the settings, shows the frame, copies the list to
/// "DIR.SAV" without the continuation lines that carry a selected marker, closes
/// both files and shows the summary. Every failure leaves it as a RunError,
/// with the files still open. `sightings` is given the settings and sees
/// every indented line once it is decided.
///
/// A template on its view, with the operations of StatusView: the program
/// runs it on its own status screen, whose calls can then be inlined into the
/// loop; everything else runs it on a StatusView.
template <class View>
PassCounts RunStrippingPass(TextFiles& files, View& view, PassSightings& sightings) {
  PassCounts counts;
  // The line as the list file hands it over: it holds until the next read.
  std::string_view currentLine;
  float lineLength = 0.0f;
  float matchKind = 0.0f;

  // DIR.SAV is one of the run's files from the start, before its opening:
  // nothing meant for standard output or error may go into it.
  files.NoteRunFile(kOutputPath);
  const Settings settings = LoadSettings(files);
  sightings.Begin(settings);
  view.ShowFrame();
  // Both files are kept as their openings give them: their numbers and modes
  // stay what they are for the whole loop, so no line looks them up again.
  NoteCall(CallSite::kListOpen);
  TextFile& list = files.OpenForReading(settings.listPath, kListFileNumber);
  NoteCall(CallSite::kOutputOpen);
  TextFile& output = files.OpenForWriting(kOutputPath, kOutputFileNumber);

  MarkerColumn markerColumn(settings.markerColumn);
  const SelectedMarkers selected = MarkersSelectedBy(settings.action);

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
    if (IsIndented(currentLine)) {
      view.ShowStatus(Step::kChecking);
      if (currentLine.size() >= kShortestTestedLine) {
        if (selected.files &&
            markerColumn.Carries(currentLine, kFilesMarker, CallSite::kFilesColumn, CallSite::kFilesPiece)) {
          matchKind = kFilesMatch;
        }
        if (selected.uploaded &&
            markerColumn.Carries(currentLine, kUploadedMarker, CallSite::kUploadedColumn, CallSite::kUploadedPiece)) {
          matchKind = kUploadedMatch;
        }
        if (matchKind != 0.0f) {
          view.ShowStatus(matchKind == kFilesMatch ? Step::kType1 : Step::kType2);
          counts.linesDeleted += 1.0f;
          view.ShowDeleted(counts.linesDeleted);
        }
      }
      sightings.SeeIndentedLine(currentLine, matchKind != 0.0f, list.itemsRead);
    }
    if (matchKind == 0.0f) {
      NoteCall(CallSite::kOutputWriteLine);
      files.WriteLine(output, currentLine);
      view.ShowStatus(Step::kWriting);
    }
    matchKind = 0.0f;
  }

  NoteCall(CallSite::kListClose);
  files.Close(kListFileNumber);
  NoteCall(CallSite::kOutputClose);
  files.Close(kOutputFileNumber);
  currentLine = {};
  view.ShowLine(lineLength, currentLine);
  // A request that came after the last line (during the closing, say) ends
  // the run before its summary: a summary on show means the run finished.
  CheckTermination();
  view.ShowSummary(counts.linesRead, counts.linesDeleted);
  return counts;
}

}  // namespace bw
