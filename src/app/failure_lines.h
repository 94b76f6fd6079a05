#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/run_error.h"
#include "textfile/text_files.h"

namespace bw {

/// Every line the program writes to standard error begins with this.
inline constexpr const char* kErrorLead = "brindlewheat: ";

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

}  // namespace bw
