#include "core/ascii.h"
#include "core/call_site.h"
#include "settings/settings.h"
#include "textfile/text_files.h"

namespace bw {
namespace {
constexpr int kSettingsFileNumber = 10;
}

Settings LoadSettings(TextFiles& files) {
  Settings settings;
  NoteCall(CallSite::kSettingsOpen);
  files.OpenForReading(kSettingsFileName, kSettingsFileNumber);
  NoteCall(CallSite::kSettingsReadPath);
  files.ReadLine(kSettingsFileNumber, settings.listPath);
  // From here the list is one of the run's files, though its opening comes
  // only after the frame, or never when a later entry fails.
  files.NoteRunFile(settings.listPath);
  NoteCall(CallSite::kSettingsReadColumn);
  settings.markerColumn = files.ReadNumberItem(kSettingsFileNumber);
  NoteCall(CallSite::kSettingsReadAction);
  settings.action = AsciiUpperCased(files.ReadTextItem(kSettingsFileNumber));
  NoteCall(CallSite::kSettingsClose);
  files.Close(kSettingsFileNumber);
  return settings;
}

}  // namespace bw
