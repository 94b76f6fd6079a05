#pragma once

#include <string>

namespace bw {

class TextFiles;

/// The program's only configuration, as read from "BRNDL.CFG".
struct Settings {
  std::string listPath;       ///< exactly as read; opened as the list
  float markerColumn = 0.0f;  ///< 1-based column at which a marker must begin
  std::string action;         ///< upper-cased; "U", "F", or anything else for both markers
};

/// The name of the settings file, in the current directory.
inline constexpr const char* kSettingsFileName = "BRNDL.CFG";

/// Reads the three entries of "BRNDL.CFG" through file number 10 and closes it
/// again. Every failure is raised as a RunError.
Settings LoadSettings(TextFiles& files);

}  // namespace bw
