#include "app/program.h"

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/failure_lines.h"
#include "app/fatal_report.h"
#include "core/call_site.h"
#include "core/error_lead.h"
#include "core/file_identity.h"
#include "core/host_words.h"
#include "core/printable.h"
#include "core/run_error.h"
#include "core/termination.h"
#include "display/display.h"
#include "files/file_system.h"
#include "output/byte_sink.h"
#include "process/process.h"
#include "run/pass_sightings.h"
#include "run/stripping_pass.h"
#include "screen/console_end.h"
#include "textfile/text_files.h"

namespace bw {
namespace {

constexpr int kSignalStatusBase = 128;
// Where the summary leaves the cursor.
constexpr int kRowBelowSummary = 16;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kKeyPrompt = "Hit any key to return to system";

class Frame {
 public:
  explicit Frame(const ProgramParts& parts) : parts_(parts) {}

  int Run() {
    outputIsConsole_ = parts_.process.StandardOutputIsConsole();
    inputIsConsole_ = parts_.process.StandardInputIsConsole();
    GuardStandardStreams();
    parts_.process.SwitchBreakCheckingOff();
    try {
      passCounts_ = parts_.runPass(parts_.files, sightings_);
    } catch (const RunError& error) {
      Report(error);
    } catch (const Termination& termination) {
      endingSignal_ = termination.signal;
      // The terminal is left as a normal end leaves it, with the shell's next
      // line below the screen rather than inside it.
      if (parts_.console.Used()) parts_.console.MoveCursor(kRowBelowSummary, 1);
    } catch (const std::bad_alloc&) {
      // Memory running out outside the text-file layer (which raises this
      // code itself for a line that finds no room) is the same failure.
      Report(RunError{ErrorCode::kOutOfStringSpace, CurrentLocation()});
    } catch (const std::exception& error) {
      // Nothing in the program throws anything else. Should a fault of its
      // own do it, the end must still close DIR.SAV with what it was given
      // and put the terminal back: std::terminate would do neither.
      internalError_ = error.what();
    } catch (...) {
      internalError_ = "an exception of unknown type";
    }
    EndProgram();
    // A fatal end gives the code of its last report rather than 0, so that a
    // script or a scheduler can tell a failed run from a good one; an end
    // asked for by a signal gives the shell's usual 128 + signal. An internal
    // error gives a status of its own, even when a closing failed after it.
    if (endingSignal_ != 0) return kSignalStatusBase + endingSignal_;
    return internalError_ ? kInternalErrorStatus : errorCode_;
  }

 private:
  // A standard stream and what is known of it: whether a shell aimed it at
  // one of the run's files, and which.
  struct Stream {
    platform::ByteSink& sink;
    const char* name;
    int descriptor;
    std::optional<FileIdentity> file;
    std::optional<bool> mayWrite;
    std::string runFile;
  };

  // A standard stream that writes into a regular file may write into a file
  // of the run; such a one is never written. Every opening refuses to reach
  // it, and before a stream's first byte goes (its buffer full, the report,
  // the end) it is compared with the run's files known by then.
  void GuardStandardStreams() {
    for (Stream* stream : {&output_, &error_}) {
      if (!stream->file) continue;
      parts_.files.GuardAgainst(*stream->file, stream->name);
      stream->sink.AskBeforeFirstSend([this, stream] { return MayWrite(*stream); });
    }
  }

  // Decided once, at the first byte: the run's files cannot change their
  // identity during the run, and a decision taken must hold for every byte.
  bool MayWrite(Stream& stream) {
    if (!stream.mayWrite) {
      std::optional<std::string> runFile;
      if (stream.file) runFile = parts_.files.RunFileWithIdentity(*stream.file);
      stream.mayWrite = !runFile;
      if (runFile) stream.runFile = std::move(*runFile);
    }
    return *stream.mayWrite;
  }

  // The line for a stream found to be one of the run's files, for the other
  // stream: the only word a run gives of it, when both are.
  std::string RunFileLine(const Stream& stream) const {
    return std::string(kErrorLead) + stream.name + " is " + Printable(stream.runFile) +
           " itself: nothing was written to it; send " + stream.name + " elsewhere, for example " +
           NullDeviceRedirection(stream.descriptor);
  }

  void EndProgram() {
    CloseEveryFile();
    if (errorCode_ != 0 && outputIsConsole_ && inputIsConsole_ && endingSignal_ == 0) KeyPrompt();
    if (parts_.console.Used()) parts_.console.EndConsole();
    // The last buffered output goes while a closed pipe still cannot kill the
    // program: a reader that left early (`| head -1`) must not turn a finished
    // run into one ended by SIGPIPE.
    parts_.standardOutput.Flush();
    // Below the ended Console, and while a closed pipe still cannot kill the
    // program, so that the status stays the one of an internal error.
    if (internalError_) WriteInternalError(*internalError_);
    WriteNotes();
    // Whatever is written after the frame (the note of a small terminal) is
    // held to the same answers, which then no longer need the frame.
    for (Stream* stream : {&output_, &error_}) {
      stream->sink.AskBeforeFirstSend([mayWrite = MayWrite(*stream)] { return mayWrite; });
    }
    parts_.process.RestoreBreakChecking();
  }

  // The lines for people on standard error, all after the end so that they
  // stand below the status screen and the key prompt. A run stopped by a
  // signal says nothing: it was asked to stop; after an internal error its
  // own line is all.
  void WriteNotes() {
    const bool outputWritten = MayWrite(output_);
    const bool errorWritten = MayWrite(error_);
    if (!outputWritten && errorWritten) WriteLine(error_, RunFileLine(output_));
    if (!errorWritten && outputWritten) WriteLine(output_, RunFileLine(error_));
    if (endingSignal_ != 0 || internalError_ || !errorWritten) return;
    std::vector<std::string> lines;
    if (firstError_ && firstError_->detail && !firstError_->detail->standardStream.empty()) {
      // The line about that stream says it all: the opening was refused for it.
    } else if (firstError_) {
      lines = FailureLines({*firstError_, secondError_, failedWhileReadingSettings_, parts_.files.WrittenNotes()});
    } else {
      lines = LineFeedWarnings(parts_.files.LineFeedNotes());
      if (passCounts_) {
        for (std::string& line : PassWarnings(*passCounts_, sightings_, parts_.process.StandardErrorIsConsole())) {
          lines.push_back(std::move(line));
        }
      }
      for (std::string& line : UnlockedWarnings(parts_.files.WrittenNotes())) lines.push_back(std::move(line));
    }
    if (parts_.ignoredArguments != 0) {
      lines.push_back(std::string(kErrorLead) + "the command line is not read; " +
                      std::to_string(parts_.ignoredArguments) +
                      (parts_.ignoredArguments == 1 ? " argument" : " arguments") +
                      " ignored (the settings come from BRNDL.CFG; see --help)");
    }
    // Standard output, the screen's text and the report, that a full disk or
    // an I/O error refused: the status says nothing of it, so a person is told.
    std::string lost =
        LostOutputLine(parts_.standardOutput.WhyLost(), parts_.process.WhyDirectOutputLost(), firstError_.has_value());
    if (!lost.empty()) lines.push_back(std::move(lost));
    for (std::string& line : lines) {
      line += '\n';
      parts_.standardError.Write(line.data(), line.size());
    }
    parts_.standardError.Flush();
  }

  void WriteLine(Stream& stream, std::string line) {
    line += '\n';
    stream.sink.Write(line.data(), line.size());
    stream.sink.Flush();
  }

  // One line for people, not for scripts: standard output (the report's
  // place) stays as a failure-free run would leave it.
  void WriteInternalError(std::string_view what) {
    std::string line = std::string(kErrorLead) + "internal error: ";
    for (const char byte : what) line += byte == '\n' || byte == '\r' ? ' ' : byte;
    line += '\n';
    parts_.standardError.Write(line.data(), line.size());
    parts_.standardError.Flush();
  }

  // A failure while closing is reported like any other, with the location of
  // the first report (no call of the module is under way), and the closing
  // goes on with the files still open; a file whose closing failed counts as
  // closed, so this ends.
  void CloseEveryFile() {
    for (;;) {
      try {
        parts_.files.CloseAll();
        return;
      } catch (const RunError& error) {
        Report(RunError{error.code, firstLocation_.value_or(error.location), error.detail});
      }
    }
  }

  void Report(const RunError& error) {
    errorCode_ = CodeNumber(error.code);
    if (!firstError_) {
      firstError_ = error;
      // BRNDL.CFG is read before anything is drawn.
      failedWhileReadingSettings_ = !parts_.console.Used();
    } else {
      secondError_ = error;
    }
    if (!firstLocation_) firstLocation_ = error.location;
    parts_.console.PrepareForBypass();
    WriteBypassingConsole(FatalReport(error), MayWrite(output_));
  }

  void KeyPrompt() {
    WriteBypassingConsole(kLineEnd);
    WriteBypassingConsole(kKeyPrompt);
    parts_.process.BusyPause();
    // The wait ends early when a request to terminate comes (or came during
    // the report); the program then ends as asked, with the signal's status.
    parts_.process.WaitForKey([this] { parts_.console.KeepShown(); });
    endingSignal_ = PendingTermination();
    WriteBypassingConsole(kLineEnd);
  }

  // Straight to standard output, one byte at a time; the Console follows, so
  // that EndConsole leaves the cursor below the text and a repaint keeps it.
  // A standard output that is one of the run's files gets none of it.
  void WriteBypassingConsole(std::string_view bytes, bool toOutput = true) {
    if (toOutput) {
      for (const char byte : bytes) parts_.process.WriteDirect(byte);
    }
    parts_.console.NoteBypassed(bytes);
  }

  const ProgramParts& parts_;
  Stream output_{parts_.standardOutput, "standard output", 1, parts_.standardOutput.RegularFile(), {}, {}};
  Stream error_{parts_.standardError, "standard error", 2, parts_.standardError.RegularFile(), {}, {}};
  bool outputIsConsole_ = false;
  bool inputIsConsole_ = false;
  int errorCode_ = 0;
  std::optional<Location> firstLocation_;
  int endingSignal_ = 0;
  std::optional<std::string> internalError_;
  std::optional<RunError> firstError_;
  std::optional<RunError> secondError_;
  std::optional<PassCounts> passCounts_;
  PassSightings sightings_;
  bool failedWhileReadingSettings_ = false;
};

}  // namespace

int RunProgram(const ProgramParts& parts) { return Frame(parts).Run(); }

}  // namespace bw
