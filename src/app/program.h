#pragma once

#include <cstddef>
#include <functional>

#include "run/pass_sightings.h"
#include "run/stripping_pass.h"

namespace bw {

class ConsoleEnd;
class TextFiles;

namespace platform {
class ByteSink;
class Process;
}  // namespace platform

/// The stripping pass on `files`, drawn on the program's view and watched by
/// `sightings`.
using PassRun = std::function<PassCounts(TextFiles& files, PassSightings& sightings)>;

/// The pass's loop made for `view`'s own type, so that the fields shown for
/// every line are calls the compiler sees; `view` must outlive the result.
template <class View>
PassRun PassOn(View& view) {
  return [&view](TextFiles& files, PassSightings& sightings) { return RunStrippingPass(files, view, sightings); };
}

/// What one run of the program works with. The entry builds these for the
/// host; tests build them from in-memory twins.
struct ProgramParts {
  TextFiles& files;
  /// The console the view draws on, as the end sees it: the report bypasses it.
  ConsoleEnd& console;
  PassRun runPass;
  platform::Process& process;
  /// The Console's standard output; sent in full before break checking is
  /// restored, so that no late write meets a closed pipe unprotected.
  platform::ByteSink& standardOutput;
  /// Standard error, for people: after the end, the lines that explain a
  /// report, the warnings, the line about ignored arguments, the line about a
  /// standard output that refused its bytes, an internal error.
  platform::ByteSink& standardError;
  /// How many command-line arguments the program was given and did not read.
  std::size_t ignoredArguments = 0;
};

/// The exit status of a run ended by an exception that no part of the program
/// raises on purpose: neither a RunError code nor 128 + a signal.
inline constexpr int kInternalErrorStatus = 1;

/// The program from the moment the Console holds the display: decides which
/// sides are the console, switches break checking off, runs the stripping
/// pass, reports a RunError on standard output (bypassing the Console), and
/// ends as every run ends: every open file closed as by Close (a failure there
/// is reported too), the key prompt after a report when a person watches the
/// console, the Console ended, break checking restored.
/// Any other exception out of the pass (a fault of the program itself) ends
/// it the same way, without a report of its own: the files are closed (a
/// failure there is reported as at every end), the Console ended, and then one
/// line, "brindlewheat: internal error: <what>", goes to standard error.
/// After the end, with the terminal put back, standard error gets at most
/// three lines that explain a report (FailureLines); after a normal end only
/// warnings (about lone LFs, LineFeedWarnings; settings that select nothing,
/// PassWarnings; DIR.SAV written without a lock, UnlockedWarnings); then a
/// line about ignored arguments, and one when standard output refused its
/// bytes (LostOutputLine).
/// Returns the exit status: 0 after a normal end, the code of the last report
/// after a fatal end, kInternalErrorStatus after an internal error, 128 + the
/// signal when a request to terminate ended it.
int RunProgram(const ProgramParts& parts);

}  // namespace bw
