#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/error_lead.h"
#include "core/run_error.h"
#include "run/pass_sightings.h"
#include "run/stripping_pass.h"
#include "textfile/text_files.h"

namespace bw {

/// What the end of a run knew when it explained a failure.
struct FailureContext {
  /// The first report's RunError: the cause.
  RunError first;
  /// A second report (a closing that failed after the first), if any.
  std::optional<RunError> second;
  /// Whether the failure came while BRNDL.CFG was read (before the frame).
  bool whileReadingSettings = false;
  /// The files opened for writing in this run (DIR.SAV).
  std::vector<WrittenNote> written;
};

/// At most three lines for a person, each beginning with kErrorLead and
/// without its line end: what failed and why, in the host's words; a hint
/// when a likely cause is recognised; what DIR.SAV holds now, when it was
/// opened (with a second report named there). Bytes from the files are shown
/// by Printable.
std::vector<std::string> FailureLines(const FailureContext& context);

/// One warning line for each file read that held lone LFs: how many, the
/// first line they joined, and how to give the file CR LF line ends.
std::vector<std::string> LineFeedWarnings(const std::vector<LineFeedNote>& notes);

/// One warning line for each file written without the lock that keeps a
/// second run out (its file system takes none), with the host's reason.
std::vector<std::string> UnlockedWarnings(const std::vector<WrittenNote>& notes);
/// The warnings after a normal end about settings that select nothing (the
/// settings and what was seen as `sightings` has them), each saying what was
/// seen and what to change, at most one of each kind: nothing
/// left out while lines carry a selected marker at another column (named,
/// the commonest, with its count); a marker column inside the indent; an
/// action of more than one byte; an empty list. Lines kept for being shorter
/// than 40 bytes though they carry a marker at the column, which no setting
/// changes and typical lists have, only when `errorIsConsole`: a person
/// setting the program up reads it, a nightly cron mail does not get it.
std::vector<std::string> PassWarnings(const PassCounts& counts, const PassSightings& sightings, bool errorIsConsole);

/// The line after the end when standard output could not be written (a full
/// disk, an I/O error), or empty: why, in the host's words, and what was
/// lost, the screen's text (`screenLost`, the reason) and, after a report
/// (`reported`), the report with it (`reportLost`, the reason).
std::string LostOutputLine(const std::string& screenLost, const std::string& reportLost, bool reported);

}  // namespace bw
