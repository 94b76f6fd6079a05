#include <string_view>

#include "core/ascii.h"
#include "core/call_site.h"
#include "settings/settings.h"
#include "textfile/text_files.h"

namespace bw {
namespace {

constexpr int kSettingsFileNumber = 10;

// The line at the start of `bytes`, without its blanks around it.
std::string_view FirstLine(std::string_view bytes) {
  std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  line.remove_prefix(first);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

// What follows the line at the start of `bytes`: the next line.
std::string_view AfterLine(std::string_view bytes) {
  const std::size_t end = bytes.find_first_of("\r\n");
  if (end == std::string_view::npos) return {};
  const std::size_t next = bytes.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
  return bytes.substr(next);
}

// An empty action that a comma made so, while text follows that the rules
// never read. `column` and `action` are what followed entry 2 and entry 3;
// `unread` the bytes that the block still holds after entry 3.
std::optional<CommaNote> NoteOfComma(ItemSeparator column, ItemSeparator action, std::string_view unread) {
  // Entry 2 is on line 2; entry 3 follows it there after a comma, else on line 3.
  const std::uint64_t actionLine = column == ItemSeparator::kComma ? 2 : 3;
  CommaNote note;
  if (action == ItemSeparator::kComma) {
    // ",U": the rest of that line, or the next one when nothing else is on it.
    note = {actionLine, false, actionLine, std::string(FirstLine(unread))};
    if (note.unread.empty()) note = {actionLine, false, actionLine + 1, std::string(FirstLine(AfterLine(unread)))};
  } else if (action == ItemSeparator::kLineEnd && column == ItemSeparator::kComma) {
    // "32," at the end of line 2: the letter was the empty rest of it.
    note = {2, true, 3, std::string(FirstLine(unread))};
  } else {
    return std::nullopt;
  }
  if (note.unread.empty()) return std::nullopt;
  return note;
}

}  // namespace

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
  const ItemSeparator afterColumn = files.LastSeparator(kSettingsFileNumber);
  NoteCall(CallSite::kSettingsReadAction);
  settings.action = AsciiUpperCased(files.ReadTextItem(kSettingsFileNumber));
  if (settings.action.empty()) {
    settings.commaNote =
        NoteOfComma(afterColumn, files.LastSeparator(kSettingsFileNumber), files.Unread(kSettingsFileNumber));
  }
  NoteCall(CallSite::kSettingsClose);
  files.Close(kSettingsFileNumber);
  return settings;
}

}  // namespace bw
