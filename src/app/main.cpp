#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "core/error_lead.h"
#include "core/host_events.h"
#include "display/display.h"
#include "display/terminal_display.h"
#include "files/file_system.h"
#include "output/standard_output.h"
#include "process/process.h"
#include "screen/console_end.h"
#include "screen/frame_pacer.h"
#include "screen/grid_console.h"
#include "screen/status_screen.h"
#include "screen/stream_console.h"
#include "textfile/text_files.h"

// The program entry. First the standard streams the program may have been
// started without are given it, before anything is opened; then the command
// line is read for --help and --version, neither of which touches a file or
// a terminal mode, and for options the program does not know, which end it
// before anything is opened or drawn. Plain arguments are ignored, as before,
// and a line after the end says so.
//
// There is no operating-system version to check on this host: every system it
// builds for has the file and terminal services the program uses.
//
// Nor is there a device-failure handler to put in place: a failure of the
// device that the system reports while a file operation is under way (an I/O
// error, a medium that went away) comes back as the failure of that very
// operation, which the text-file layer turns into its RunError at once, with
// no retry.
namespace {

// One line for a person on standard error, with its line end.
void WriteErrorLine(std::string line) {
  line += '\n';
  auto standardError = bw::platform::MakeStandardErrorSink();
  standardError->Write(line.data(), line.size());
  standardError->Flush();
}

// The usage text or the version, and 1 when standard output could not take
// it (a full disk), as GNU tools end then; a reader that went away ends the
// program as it ends any other.
int Answer(const std::string& text, const char* what) {
  auto standardOutput = bw::platform::MakeStandardOutputSink();
  standardOutput->Write(text.data(), text.size());
  standardOutput->Flush();
  const std::string lost = standardOutput->WhyLost();
  if (lost.empty()) return 0;
  WriteErrorLine(std::string(bw::kErrorLead) + "standard output could not be written: " + lost + "; " + what +
                 " was lost");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string missing = bw::platform::ProvideMissingStandardStreams();
  if (!missing.empty()) {
    WriteErrorLine(std::string(bw::kErrorLead) + missing + "; nothing was read or written");
    // No report has this status; nothing was opened, so there is nothing to end.
    return 1;
  }
  const bw::CommandLine commandLine = bw::ReadCommandLine(argc, argv);
  switch (commandLine.request) {
    case bw::Request::kHelp:
      return Answer(bw::UsageText(), "the usage text");
    case bw::Request::kVersion:
      return Answer(bw::VersionText(), "the version");
    case bw::Request::kUsageError:
      WriteErrorLine(bw::UsageErrorLine(commandLine.unknown));
      return bw::kUsageErrorStatus;
    case bw::Request::kRun:
      break;
  }
  // What a wait on another program and a stop asked for do: the files and
  // the process services are handed it, the console's steps are set below.
  // Made first, it outlives all of them.
  bw::HostEvents events;
  auto fileSystem = bw::platform::MakeHostFileSystem(&events);
  bw::TextFiles files(*fileSystem);

  // Which sides are the console is decided here, once; the Console's output
  // route follows the same decision.
  auto process = bw::platform::MakeHostProcess(&events);
  const bool outputIsConsole = process->StandardOutputIsConsole();

  auto standardOutput = bw::platform::MakeStandardOutputSink();
  auto standardError = bw::platform::MakeStandardErrorSink();
  // One console for each route, each with the status screen made for it. A
  // terminal that takes no escape sequences gets the stream of text that
  // redirected output gets; the key prompt still follows the console rules.
  std::unique_ptr<bw::platform::Display> display;
  std::unique_ptr<bw::ConsoleEnd> console;
  std::unique_ptr<bw::StatusView> statusScreen;
  bw::PassRun runPass;
  if (outputIsConsole && bw::platform::TerminalTakesEscapes()) {
    display = bw::platform::MakeTerminalDisplay();
    auto grid = std::make_unique<bw::GridConsole>(*display, bw::SteadyClock());
    // What is drawn is shown before a read waits on another program, and
    // before a stop with the shell's cursor below it.
    events.SetBeforeWait([&console = *grid] { console.ShowBeforeWait(); });
    events.SetBeforeStop([&console = *grid] { console.ShowBeforeStop(); });
    auto screen = std::make_unique<bw::StatusScreen<bw::GridConsole>>(*grid);
    runPass = bw::PassOn(*screen);
    console = std::move(grid);
    statusScreen = std::move(screen);
  } else {
    // A terminal is given the stream with every byte it would act on as '?',
    // so that no list can set its title, colours or modes; a file or a pipe
    // gets the bytes as they are.
    if (outputIsConsole) standardOutput = bw::platform::MakeTerminalTextSink(std::move(standardOutput));
    // A stop shows a terminal all the text written so far; output redirected
    // elsewhere is left to fill its buffer, as a reader that stalls must not
    // hold the stop up.
    if (outputIsConsole) events.SetBeforeStop([&sink = *standardOutput] { sink.Flush(); });
    auto stream = std::make_unique<bw::StreamConsole>(*standardOutput);
    auto screen = std::make_unique<bw::StatusScreen<bw::StreamConsole>>(*stream);
    runPass = bw::PassOn(*screen);
    console = std::move(stream);
    statusScreen = std::move(screen);
  }

  const int status = bw::RunProgram(
      {files, *console, std::move(runPass), *process, *standardOutput, *standardError, commandLine.ignored});
  // Nothing waits or stops for the console from here on.
  events.SetBeforeWait(nullptr);
  events.SetBeforeStop(nullptr);
  // After the end, below everything the run wrote: a terminal too small for
  // what was drawn is named, with the size that shows it whole. A failure's
  // lines on standard error are at most three and explain the failure; its
  // report is written where the terminal shows it, so the note is left out.
  const std::string note = display ? display->UnshownNote() : std::string();
  const bool endedByReport = status != 0 && status != bw::kInternalErrorStatus && status < 128;
  if (!note.empty() && !endedByReport) {
    standardError->Write(note.data(), note.size());
    standardError->Flush();
  }
  return status;
}
