#include "app/failure_lines.h"

#include <string_view>

#include "core/host_words.h"
#include "core/printable.h"
#include "files/file_system.h"
#include "run/marker_column.h"
#include "run/stripping_rule.h"
#include "textfile/canonical_path.h"

namespace bw {
namespace {

// Built by appending: GCC 12 warns falsely (-Wrestrict) about the inlined
// `"\"" + std::string&&`.
std::string Quoted(std::string_view bytes) {
  std::string quoted(1, '"');
  quoted += Printable(bytes);
  quoted += '"';
  return quoted;
}

std::string Lead(std::string_view text) { return std::string(kErrorLead) + std::string(text); }

std::string Number(ErrorCode code) { return std::to_string(CodeNumber(code)); }

// "File not found (53)".
std::string Plain(ErrorCode code) { return std::string(MessageFor(code)) + " (" + Number(code) + ")"; }

// The last name of a canonical path ("C:\UP\A.LST" gives A.LST).
std::string_view LastName(std::string_view fileName) {
  const std::size_t separator = fileName.find_last_of("\\/");
  return separator == std::string_view::npos ? fileName : fileName.substr(separator + 1);
}

// " (the host path ./UPLOADS.LST)", or nothing when the host named none.
std::string HostPart(const FailureDetail& detail) {
  if (detail.hostPath.empty()) return {};
  return " (" + Printable(detail.hostPath) + " on this host)";
}

// ": <the system's reason>", or nothing.
std::string ReasonPart(const FailureDetail& detail) {
  if (detail.reason.empty()) return {};
  return ": " + Printable(detail.reason);
}

// The first part of the typed path that is no 8.3 name, what it became, and
// how to give it that name on this host: "LongDirectoryName" became
// "LONGDIRE.CTO" (names are cut to 8.3): ... Empty when every part fits.
std::string CutNameHint(std::string_view typed) {
  std::size_t start = 0;
  while (start <= typed.size()) {
    std::size_t end = typed.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = typed.size();
    std::string_view part = typed.substr(start, end - start);
    if (part.size() >= 2 && part[1] == ':') part.remove_prefix(2);
    if (part != "." && part != ".." && !IsEightThreeName(part)) {
      const std::string cut = EightThreeCut(part);
      return Quoted(part) + " became " + Quoted(cut) +
             " (names are cut to 8.3): " + EightThreeNameHint(Printable(part), Printable(cut));
    }
    start = end + 1;
  }
  return {};
}

// Whether a typed path begins at its root, after its drive if it has one.
bool FromRoot(std::string_view typed) {
  if (typed.size() >= 2 && typed[1] == ':') typed.remove_prefix(2);
  return !typed.empty() && (typed.front() == '\\' || typed.front() == '/');
}

struct Explained {
  std::string what;
  std::string hint;
};

const char* EntryName(std::uint64_t entry) {
  switch (entry) {
    case 1:
      return "entry 1 (the list's path)";
    case 2:
      return "entry 2 (the marker column)";
    default:
      return "entry 3 (the marker letter)";
  }
}

Explained Settings(const RunError& error, const FailureDetail& detail) {
  const std::string name = "BRNDL.CFG" + HostPart(detail);
  switch (error.code) {
    case ErrorCode::kFileNotFound: {
      std::string where =
          detail.workingDirectory.empty() ? "the working directory" : Printable(detail.workingDirectory);
      Explained explained{
          "no BRNDL.CFG in " + where + ReasonPart(detail) + "; the settings are read from the current directory",
          "run the program from the directory that holds BRNDL.CFG"};
      if (!detail.nearName.empty()) {
        explained.hint = "that directory holds " + Quoted(detail.nearName) + ": rename it to BRNDL.CFG";
      }
      return explained;
    }
    case ErrorCode::kInputPastEndOfFile:
      if (detail.lineFeeds != 0) {
        // An entry that holds an LF began on the line of that number: every
        // entry before it ended its own line, or it would hold the LF itself.
        return {"line " + std::to_string(detail.firstLineFeedItem) +
                    " of BRNDL.CFG ends with LF alone, which ends no line: " + EntryName(detail.firstLineFeedItem) +
                    " ran on over the rest of the file, and " + EntryName(detail.lineNumber) + " met its end",
                "give it CR LF line ends: " + LineEndFix("BRNDL.CFG")};
      }
      if (detail.lineNumber <= 1) {
        return {"BRNDL.CFG is empty (or begins with Ctrl-Z)",
                "write three lines, each ended by CR LF: the list's path, the marker column, the marker letter"};
      }
      return {"BRNDL.CFG ends before " + std::string(EntryName(detail.lineNumber)),
              detail.lineNumber == 2 ? "put the marker column (32, say) on line 2 and the marker letter on line 3"
                                     : "put the marker letter on line 3: U, F, or B for both"};
    case ErrorCode::kIllegalFunctionCall:
      return {std::string(EntryName(detail.lineNumber)) + " of BRNDL.CFG is longer than 32,766 bytes", {}};
    case ErrorCode::kTypeMismatch:
      return {"the marker column in BRNDL.CFG reads " + Quoted(detail.typed) + ": " + detail.cause, detail.hint};
    case ErrorCode::kOverflow:
      return {"the marker column in BRNDL.CFG is beyond the range of numbers",
              "put the column at which the markers begin on line 2 (32 in most lists)"};
    default:
      return {"reading " + name + " failed: " + Plain(error.code) + ReasonPart(detail), detail.hint};
  }
}

Explained List(const RunError& error, const FailureDetail& detail) {
  const std::string typed = Quoted(detail.typed);
  const std::string cutHint = CutNameHint(detail.typed);
  switch (error.code) {
    case ErrorCode::kBadFileNameOrNumber:
      return {"the first line of BRNDL.CFG, the list's path, is empty", "put the path of the list on line 1"};
    case ErrorCode::kBadFileName:
      return {"the list's path in BRNDL.CFG is no DOS file name: " + detail.cause, detail.hint};
    case ErrorCode::kDeviceUnavailable:
      if (detail.cause.empty()) {
        std::string drive =
            detail.typed.size() >= 2 && detail.typed[1] == ':' ? detail.typed.substr(0, 2) : "its drive";
        return {"the list's path " + typed + " names a drive that does not exist: " + NoSuchDrive(Printable(drive)),
                std::string(OtherDriveHint())};
      }
      return {"the list's path in BRNDL.CFG names another drive: " + detail.cause, detail.hint};
    case ErrorCode::kFileNotFound:
      return {"the list " + typed + " is not there" + HostPart(detail) + ReasonPart(detail), cutHint};
    case ErrorCode::kPathNotFound: {
      std::string what = "a directory of the list's path " + typed + " is missing";
      // The POSIX resolver names the missing directory (from the root for a
      // path typed from the root); Windows gives the path it was asked for
      // and its reason.
      const bool fromRoot = FromRoot(detail.typed);
      if (!detail.missingDirectory.empty()) {
        what += ": " + Printable(detail.missingDirectory) + (fromRoot ? " on this host" : "");
      } else {
        what += HostPart(detail) + ReasonPart(detail);
      }
      // Only a path without its root is looked up from the working directory.
      if (!fromRoot && !detail.workingDirectory.empty()) {
        what += " (looked up from " + Printable(detail.workingDirectory) + ")";
      }
      return {what, cutHint};
    }
    case ErrorCode::kIllegalFunctionCall:
      if (!detail.cause.empty() && detail.fileNumber == 0) return {detail.cause, detail.hint};
      {
        const std::string name = Printable(LastName(detail.fileName));
        // Only LFs inside the line itself made it this long; a line that holds
        // none is simply too long, however the rest of the file ends its lines.
        return {"line " + std::to_string(detail.lineNumber) + " of the list " + name + " is longer than 32,766 bytes",
                detail.lineFeedsInItem != 0
                    ? "it has LF line ends, which read as one line; give it CR LF line ends: " + LineEndFix(name)
                    : "a line of the list may hold at most 32,766 bytes; this one begins at byte offset " +
                          std::to_string(detail.itemOffset) + " of " + name + " (counted from 0)"};
      }
    default:
      return {"the list " + Printable(LastName(detail.fileName.empty() ? detail.typed : detail.fileName)) +
                  HostPart(detail) + ": " + Plain(error.code) + ReasonPart(detail),
              detail.hint};
  }
}

// "flock (process 2611)", "another run (process 4242)", "a program (process 7)".
std::string HolderName(const LockHolder& holder) {
  std::string name = holder.thisProgram       ? std::string("another run")
                     : holder.command.empty() ? std::string("a program")
                                              : Printable(holder.command);
  return name + " (process " + std::to_string(holder.process) + ")";
}

// The holders named one by one, up to four; of more, three and the rest
// counted: "sleep (process 9)", "sh (process 8) and sleep (process 9)",
// "a, b, c and 2 other processes".
std::string HolderNames(const std::vector<LockHolder>& holders) {
  constexpr std::size_t kNamed = 3;
  const std::size_t named = holders.size() > kNamed + 1 ? kNamed : holders.size();
  std::string names;
  for (std::size_t at = 0; at < named; ++at) {
    if (at != 0) names += at + 1 == named && named == holders.size() ? " and " : ", ";
    names += HolderName(holders[at]);
  }
  if (named < holders.size()) names += " and " + std::to_string(holders.size() - named) + " other processes";
  return names;
}

// The line of a DIR.SAV that another opening holds locked: who holds it (this
// program is another run; any other program by its command name), whether it
// is a writer's lock or a reader's, and which file is locked where DIR.SAV is
// a link. Where the host names no holder (Windows, a holder in another pid
// namespace), a writer's lock is taken for another run, the usual case.
std::string HeldLine(const LockNote& lock) {
  const std::string file = lock.lockedPath.empty() ? std::string("DIR.SAV in this directory")
                                                   : Printable(lock.lockedPath) + ", the file DIR.SAV links to";
  const std::string rest = ": wait for it to end, or stop it, then run again; DIR.SAV is left as it was";
  const std::vector<LockHolder>& holders = lock.holders;
  if (!lock.shared && (holders.empty() || (holders.size() == 1 && holders.front().thisProgram))) {
    const std::string process =
        holders.empty() ? std::string() : " (process " + std::to_string(holders.front().process) + ")";
    return "another run is writing " + file + process + rest;
  }
  const std::string who = holders.empty() ? std::string("a program") : HolderNames(holders);
  const std::string held = (holders.size() > 1 ? " hold " : " holds ") + file +
                           (lock.lockedPath.empty() ? " under a lock" : ", under a lock");
  const char* const reading = holders.size() > 1 ? " while they read it" : " while it reads it";
  return who + held + (lock.shared ? reading : "") + rest;
}

Explained DirSav(const RunError& error, const FailureDetail& detail) {
  if (detail.heldByAnotherWriter) return {HeldLine(detail.lock), {}};
  std::string what = "DIR.SAV" + HostPart(detail) + ": " + Plain(error.code) + ReasonPart(detail);
  switch (error.code) {
    case ErrorCode::kFileAlreadyOpen:
      return {"DIR.SAV cannot be written: " + detail.cause,
              detail.hint.empty() ? "let BRNDL.CFG name a list other than DIR.SAV" : detail.hint};
    case ErrorCode::kDiskFull:
      return {what, detail.hint.empty() ? "make room on that disk, then run again" : detail.hint};
    case ErrorCode::kPathFileAccessError:
      // There was no DIR.SAV to refuse access: the directory refused a new file.
      if (detail.creating) {
        return {"DIR.SAV" + HostPart(detail) +
                    " cannot be created: the working directory does not let this user create a file in it: " +
                    Plain(error.code) + ReasonPart(detail),
                "run the program in a directory this user may write to, or make this one writable"};
      }
      return {what, detail.hint};
    default:
      return {what, detail.hint};
  }
}

Explained Explain(const RunError& error, bool whileReadingSettings) {
  static const FailureDetail kNothing;
  const FailureDetail& detail = error.detail ? *error.detail : kNothing;
  if (whileReadingSettings) return Settings(error, detail);
  // A failure of no file (the marker column), in its layer's own words.
  if (detail.fileNumber == 0 && detail.typed.empty() && !detail.cause.empty() &&
      error.code != ErrorCode::kBadFileName && error.code != ErrorCode::kDeviceUnavailable) {
    return {detail.cause, detail.hint};
  }
  if (detail.fileNumber == kOutputFileNumber) return DirSav(error, detail);
  if (detail.fileNumber == kListFileNumber || !detail.typed.empty() || !detail.cause.empty()) {
    return List(error, detail);
  }
  return {Plain(error.code) + " while the run was under way", {}};
}

std::string Lines(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

std::string DirSavNow(const std::vector<WrittenNote>& written) {
  if (written.empty()) return {};
  const WrittenNote& note = written.back();
  const std::string name = Printable(LastName(note.fileName));
  if (!note.cut) return name + " was opened but not yet cut: it holds what it held before the run";
  if (note.bytesReached == note.bytesHanded) {
    return name + " now holds the " + Lines(note.lines) + " copied before the failure, not the whole list";
  }
  return name + " now holds " + std::to_string(note.bytesReached) + " of the " + std::to_string(note.bytesHanded) +
         " bytes of the " + Lines(note.lines) + " copied: it is cut short";
}

}  // namespace

std::vector<std::string> FailureLines(const FailureContext& context) {
  std::vector<std::string> lines;
  const Explained explained = Explain(context.first, context.whileReadingSettings);
  lines.push_back(Lead(explained.what));
  if (!explained.hint.empty()) lines.push_back(Lead(explained.hint));
  std::string last = DirSavNow(context.written);
  if (context.second) {
    const FailureDetail* detail = context.second->detail.get();
    std::string second = "then " + Plain(context.second->code);
    if (detail != nullptr) {
      second += " closing " + Printable(LastName(detail->fileName)) + ReasonPart(*detail);
    }
    last = last.empty() ? second : last + "; " + second;
  }
  if (!last.empty()) lines.push_back(Lead(last));
  return lines;
}

namespace {

// "1 line has", "2 lines have".
std::string LinesWith(std::uint64_t count, const char* one, const char* many) {
  return Lines(count) + " " + (count == 1 ? one : many);
}

// The markers the action selects, as a line holds them.
std::string SelectedMarkerNames(const std::string& action) {
  const SelectedMarkers selected = MarkersSelectedBy(action);
  if (!selected.files) return Quoted(kUploadedMarker);
  if (!selected.uploaded) return Quoted(kFilesMarker);
  return Quoted(kUploadedMarker) + " or " + Quoted(kFilesMarker);
}

// "the marker column is 31", or with a fraction "is 31.5, used as column 32".
std::string MarkerColumnIs(float markerColumn, int column) {
  const std::string text = ColumnText(markerColumn);
  std::string is = "the marker column is " + text;
  if (text != std::to_string(column)) is += ", used as column " + std::to_string(column);
  return is;
}

// Nothing was left out, but lines carry a selected marker elsewhere: the
// column most of them have it at (the smaller on a tie).
std::string MarkersElsewhere(const PassCounts& counts, const PassSightings& sightings,
                             const std::optional<std::int16_t>& column) {
  // bw:: as Settings() in this file explains a failure while BRNDL.CFG was read.
  const bw::Settings& settings = sightings.SettingsOfRun();
  const std::vector<std::uint64_t>& columns = sightings.FirstMarkerColumns();
  std::size_t best = 0;
  for (std::size_t at = 0; at < columns.size(); ++at) {
    if (columns[at] > columns[best]) best = at;
  }
  if (counts.linesDeleted != 0.0f || columns.empty() || columns[best] == 0) return {};
  std::string line = "no line was left out, but " +
                     LinesWith(columns[best], "of 40 bytes or more that begins", "of 40 bytes or more that begin") +
                     " with 10 blanks " + (columns[best] == 1 ? "has " : "have ") +
                     SelectedMarkerNames(settings.action) + " beginning at column " + std::to_string(best);
  if (column) line += " (" + MarkerColumnIs(settings.markerColumn, *column) + ")";
  return line + ": set line 2 of BRNDL.CFG to " + std::to_string(best);
}

// A comma that ended an entry before the marker letter was written, and the
// text behind it that was meant as the letter but never read.
std::string CommaWarning(const CommaNote& note) {
  const std::string unread = Quoted(note.unread);
  const std::string none = "(no letter, so lines with either marker are left out)";
  if (note.endedColumn) {
    return "a comma ends an entry, and line " + std::to_string(note.commaLine) +
           " of BRNDL.CFG ends with one after the marker column: the marker letter became the empty rest of that "
           "line " +
           none + ", and line " + std::to_string(note.unreadLine) + ", " + unread +
           ", was not read: take that comma away";
  }
  const std::string notRead = note.unreadLine == note.commaLine
                                  ? unread + " after it"
                                  : "line " + std::to_string(note.unreadLine) + ", " + unread + ",";
  return "a comma ends an entry, and the marker letter on line " + std::to_string(note.commaLine) +
         " of BRNDL.CFG ends at one before any letter " + none + "; " + notRead + " was not read: take that comma away";
}

}  // namespace

std::vector<std::string> PassWarnings(const PassCounts& counts, const PassSightings& sightings, bool errorIsConsole) {
  std::vector<std::string> lines;
  // bw:: as Settings() in this file explains a failure while BRNDL.CFG was read.
  const bw::Settings& settings = sightings.SettingsOfRun();
  const std::optional<std::int16_t> column = RoundedColumn(settings.markerColumn);
  const auto warn = [&lines](const std::string& text) {
    if (!text.empty()) lines.push_back(Lead("warning: " + text));
  };
  warn(MarkersElsewhere(counts, sightings, column));
  if (column && *column >= 1 && *column <= static_cast<int>(kIndent)) {
    warn(MarkerColumnIs(settings.markerColumn, *column) +
         ", inside the 10 blanks that make a line indented, where no marker can begin, so no line can be left "
         "out: set line 2 of BRNDL.CFG to the column at which the markers begin (32 in most lists)");
  }
  const std::uint64_t shortMarkedLines = sightings.ShortMarkedLines();
  if (errorIsConsole && shortMarkedLines != 0 && column) {
    warn(LinesWith(shortMarkedLines, "shorter than 40 bytes carries", "shorter than 40 bytes carry") + " " +
         SelectedMarkerNames(settings.action) + " at column " + std::to_string(*column) +
         (shortMarkedLines == 1 ? " and was kept (line " : " and were kept (the first is line ") +
         std::to_string(sightings.FirstShortMarkedLine()) +
         "): only lines of 40 bytes or more are tested (\"Files: 1\" at column 32 ends at byte 39), and no setting "
         "changes that");
  }
  if (const std::optional<CommaNote>& note = settings.commaNote) warn(CommaWarning(*note));
  // An action of one byte is a letter as meant; "U" and "F" are one byte.
  if (settings.action.size() > 1) {
    warn("the marker letter in BRNDL.CFG reads " + Quoted(settings.action) +
         ", which is neither U nor F, so lines with either marker are left out: one letter is meant, U, F, or any "
         "other letter for both");
  }
  if (counts.linesRead == 0.0f) {
    warn("no line was read: the list " + Quoted(settings.listPath) +
         " is empty (or begins with Ctrl-Z), and so is DIR.SAV; if that is not meant, check the list's path on "
         "line 1 of BRNDL.CFG");
  }
  return lines;
}

std::string LostOutputLine(const std::string& screenLost, const std::string& reportLost, bool reported) {
  const bool reportGone = reported && !reportLost.empty();
  if (screenLost.empty() && !reportGone) return {};
  std::string what;
  if (screenLost.empty()) {
    what = "the failure's report was lost";
  } else {
    what = reportGone ? "the status screen's text was lost, and the failure's report with it"
                      : "the status screen's text was lost";
  }
  return Lead("standard output could not be written: " + (screenLost.empty() ? reportLost : screenLost) + "; " + what);
}

std::vector<std::string> LineFeedWarnings(const std::vector<LineFeedNote>& notes) {
  std::vector<std::string> lines;
  for (const LineFeedNote& note : notes) {
    const std::string name = Printable(LastName(note.fileName));
    const std::string unit = note.opening == 0 ? "entry " : "line ";
    lines.push_back(Lead("warning: " + name + " holds " + std::to_string(note.count) +
                         (note.count == 1 ? " lone LF" : " lone LFs") +
                         " (an LF alone ends no line); the first is in " + unit + std::to_string(note.firstItem) +
                         ", which runs on over it. Give the file CR LF line ends: " + LineEndFix(name)));
  }
  return lines;
}

std::vector<std::string> UnlockedWarnings(const std::vector<WrittenNote>& notes) {
  std::vector<std::string> lines;
  for (const WrittenNote& note : notes) {
    if (note.unlockedReason.empty()) continue;
    lines.push_back(Lead("warning: " + Printable(LastName(note.fileName)) +
                         " was written without a lock, which its file system does not take (" +
                         Printable(note.unlockedReason) +
                         "): a second run in this directory meanwhile would not have been kept out of it"));
  }
  return lines;
}

}  // namespace bw
