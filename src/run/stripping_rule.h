#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "textfile/text_file.h"

// The rule of the stripping pass, word for word: which lines are tested,
// what they are tested for, and the files it reads and writes. The pass, the
// search for a marker elsewhere and the warnings after a run all name these,
// so that a change to the rule is one change here.

namespace bw {

/// The blanks that make a line indented: its first 10 bytes are these.
inline constexpr std::string_view kIndentBlanks = "          ";
inline constexpr std::size_t kIndent = kIndentBlanks.size();
/// The shortest indented line that is tested for a marker, in bytes.
inline constexpr std::size_t kShortestTestedLine = 40;

/// The marker of a line that lists an archive's files; found, matchKind is
/// kFilesMatch and the screen shows "Type 1".
inline constexpr std::string_view kFilesMarker = "Files: ";
/// The marker of a line that names the uploader; found, matchKind is
/// kUploadedMatch and the screen shows "Type 2".
inline constexpr std::string_view kUploadedMarker = "Uploaded by: ";
inline constexpr float kFilesMatch = 999.0f;
inline constexpr float kUploadedMatch = 888.0f;

/// The action that leaves out only the "Uploaded by: " lines, and the one that
/// leaves out only the "Files: " lines; any other action leaves out both.
inline constexpr std::string_view kUploadedOnlyAction = "U";
inline constexpr std::string_view kFilesOnlyAction = "F";

/// The list is read through this file number, after the settings file has
/// been closed; "DIR.SAV" is written through the next.
inline constexpr int kListFileNumber = 10;
inline constexpr int kOutputFileNumber = 11;
static_assert(kListFileNumber >= kLowestFileNumber && kOutputFileNumber <= kHighestFileNumber);
/// The output, with no directory part: in the current directory.
inline constexpr std::string_view kOutputPath = "DIR.SAV";

/// Which markers a line is tested for: the ones the action selects.
struct SelectedMarkers {
  bool files = true;     ///< kFilesMarker
  bool uploaded = true;  ///< kUploadedMarker
};

/// The markers `action` (as the settings hold it, upper-cased) selects. It is
/// compared whole: "UF" or "U " selects both.
constexpr SelectedMarkers MarkersSelectedBy(std::string_view action) {
  return {action != kUploadedOnlyAction, action != kFilesOnlyAction};
}

/// Whether `line` begins with the indent's blanks.
inline bool IsIndented(std::string_view line) {
  return line.size() >= kIndent && std::memcmp(line.data(), kIndentBlanks.data(), kIndent) == 0;
}

/// Whether `marker` stands whole at the 0-based offset `start` of `line`:
/// every byte of it, the closing blank too, before the line ends. A start at
/// or past the line's end holds no marker.
inline bool MarkerAt(std::string_view line, std::size_t start, std::string_view marker) {
  return line.size() >= start + marker.size() && std::memcmp(line.data() + start, marker.data(), marker.size()) == 0;
}

}  // namespace bw
