#include "run/stripping_pass.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/call_site.h"
#include "core/termination.h"
#include "run/marker_test.h"
#include "run/status_view.h"
#include "settings/settings.h"
#include "textfile/text_files.h"

namespace bw {
namespace {

constexpr int kListFileNumber = 10;
constexpr int kOutputFileNumber = 11;
constexpr const char* kOutputPath = "DIR.SAV";
constexpr std::size_t kIndent = 10;
constexpr float kShortestTestedLine = 40.0f;
constexpr std::string_view kFilesMarker = "Files: ";
constexpr std::string_view kUploadedMarker = "Uploaded by: ";
constexpr float kFilesMatch = 999.0f;
constexpr float kUploadedMatch = 888.0f;

bool IsIndented(std::string_view line) {
  return line.size() >= kIndent && std::memcmp(line.data(), "          ", kIndent) == 0;
}

// One marker test: the column is converted anew and the piece taken for each.
bool CarriesMarker(std::string_view line, float markerColumn, std::string_view marker, CallSite columnSite,
                   CallSite pieceSite) {
  NoteCall(columnSite);
  const int column = ColumnFromMarker(markerColumn);
  NoteCall(pieceSite);
  return TakePiece(line, column, marker.size()) == marker;
}

}  // namespace

PassCounts RunStrippingPass(TextFiles& files, StatusView& view) {
  PassCounts counts;
  // The line as the list file hands it over: it holds until the next read.
  std::string_view currentLine;
  float lineLength = 0.0f;
  float matchKind = 0.0f;

  const Settings settings = LoadSettings(files);
  view.ShowFrame();
  NoteCall(CallSite::kListOpen);
  files.OpenForReading(settings.listPath, kListFileNumber);
  NoteCall(CallSite::kOutputOpen);
  files.OpenForWriting(kOutputPath, kOutputFileNumber);

  const bool testFiles = settings.action != "U";
  const bool testUploaded = settings.action != "F";

  for (;;) {
    // A terminating signal only ends the run between lines, never inside a write.
    CheckTermination();
    NoteCall(CallSite::kListAtEnd);
    if (files.AtEnd(kListFileNumber)) break;
    view.ShowStatus(Step::kReading);
    NoteCall(CallSite::kListReadLine);
    currentLine = files.NextLine(kListFileNumber);
    // A Counter stops at 2^24, where adding 1.0 no longer changes a float.
    counts.linesRead += 1.0f;
    lineLength = static_cast<float>(currentLine.size());
    view.ShowLine(lineLength, currentLine);
    if (IsIndented(currentLine)) {
      view.ShowStatus(Step::kChecking);
      if (lineLength >= kShortestTestedLine) {
        if (testFiles && CarriesMarker(currentLine, settings.markerColumn, kFilesMarker, CallSite::kFilesColumn,
                                       CallSite::kFilesPiece)) {
          matchKind = kFilesMatch;
        }
        if (testUploaded && CarriesMarker(currentLine, settings.markerColumn, kUploadedMarker,
                                          CallSite::kUploadedColumn, CallSite::kUploadedPiece)) {
          matchKind = kUploadedMatch;
        }
        if (matchKind != 0.0f) {
          view.ShowStatus(matchKind == kFilesMatch ? Step::kType1 : Step::kType2);
          counts.linesDeleted += 1.0f;
          view.ShowDeleted(counts.linesDeleted);
        }
      }
    }
    if (matchKind == 0.0f) {
      NoteCall(CallSite::kOutputWriteLine);
      files.WriteLine(kOutputFileNumber, currentLine);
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
