#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bw {

class TextFiles;

/// A marker letter that a comma left empty while BRNDL.CFG went on with text
/// that was never read: "32," on line 2 and "U" on line 3, or ",U" on line 3.
/// What the settings reader saw, for the warning after the run; it changes
/// nothing the run does.
struct CommaNote {
  /// The line of BRNDL.CFG that holds the comma.
  std::uint64_t commaLine = 0;
  /// Whether the comma ended the marker column at the end of its line (so the
  /// letter became the empty rest of that line); else it ended the letter.
  bool endedColumn = false;
  /// The line that holds the text that was not read, and that text (as far
  /// as the block already read holds it), without its blanks around it.
  std::uint64_t unreadLine = 0;
  std::string unread;
};

/// The program's only configuration, as read from "BRNDL.CFG".
struct Settings {
  std::string listPath;       ///< exactly as read; opened as the list
  float markerColumn = 0.0f;  ///< 1-based column at which a marker must begin
  std::string action;         ///< upper-cased; "U", "F", or anything else for both markers
  /// Set when a comma left the action empty before text that was not read.
  std::optional<CommaNote> commaNote;
};

/// The name of the settings file, in the current directory.
inline constexpr const char* kSettingsFileName = "BRNDL.CFG";

/// Reads the three entries of "BRNDL.CFG" through file number 10 and closes it
/// again. Every failure is raised as a RunError. Nothing after the third
/// entry is read; only for an empty one left so by a comma does it look at
/// what the block already read holds, for the note.
Settings LoadSettings(TextFiles& files);

}  // namespace bw
