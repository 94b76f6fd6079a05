#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "display/display.h"
#include "display/frame_pacer.h"
#include "display/terminal_display.h"
#include "files/file_system.h"
#include "output/standard_output.h"
#include "process/process.h"
#include "screen/console.h"
#include "screen/grid_console.h"
#include "screen/status_screen.h"
#include "screen/stream_console.h"
#include "textfile/text_files.h"

// The program entry. The command line is read for --help and --version
// only, before anything else: neither touches a file or a terminal mode.
// Any other argument is ignored, as before, and a line after the end says so.
//
// There is no operating-system version to check on this host: every system it
// builds for has the file and terminal services the program uses.
//
// Nor is there a device-failure handler to put in place: a failure of the
// device that the system reports while a file operation is under way (an I/O
// error, a medium that went away) comes back as the failure of that very
// operation, which the text-file layer turns into its RunError at once, with
// no retry.
int main(int argc, char** argv) {
  const bw::CommandLine commandLine = bw::ReadCommandLine(argc, argv);
  if (commandLine.request != bw::Request::kRun) {
    const std::string text = commandLine.request == bw::Request::kHelp ? bw::UsageText() : bw::VersionText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  auto fileSystem = bw::platform::MakeHostFileSystem();
  bw::TextFiles files(*fileSystem);

  // Which sides are the console is decided here, once; the Console's output
  // route follows the same decision.
  auto process = bw::platform::MakeHostProcess();
  const bool outputIsConsole = process->StandardOutputIsConsole();

  auto standardOutput = bw::platform::MakeStandardOutputSink();
  auto standardError = bw::platform::MakeStandardErrorSink();
  // One console for each route, each with the status screen made for it. A
  // terminal that takes no escape sequences gets the stream of text that
  // redirected output gets; the key prompt still follows the console rules.
  std::unique_ptr<bw::platform::Display> display;
  std::unique_ptr<bw::Console> console;
  std::unique_ptr<bw::StatusView> statusScreen;
  bw::PassRun runPass;
  if (outputIsConsole && bw::platform::TerminalTakesEscapes()) {
    display = bw::platform::MakeTerminalDisplay();
    auto grid = std::make_unique<bw::GridConsole>(*display, bw::platform::SteadyClock());
    auto screen = std::make_unique<bw::StatusScreen<bw::GridConsole>>(*grid);
    runPass = bw::PassOn(*screen);
    console = std::move(grid);
    statusScreen = std::move(screen);
  } else {
    auto stream = std::make_unique<bw::StreamConsole>(*standardOutput);
    auto screen = std::make_unique<bw::StatusScreen<bw::StreamConsole>>(*stream);
    runPass = bw::PassOn(*screen);
    console = std::move(stream);
    statusScreen = std::move(screen);
  }

  const int status = bw::RunProgram(
      {files, *console, std::move(runPass), *process, *standardOutput, *standardError, commandLine.ignored});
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
