#pragma once

#include <cstddef>
#include <string>

namespace bw {

/// What the command line asks for. The program reads no setting from it:
/// only the two requests that every command-line tool answers.
enum class Request {
  kRun,         ///< the run, as without arguments
  kHelp,        ///< --help, -h or /?: the usage text on standard output
  kVersion,     ///< --version or -V: the name and the version on standard output
  kUsageError,  ///< an option the program does not know: nothing is done
};

/// The exit status of a command line with an option the program does not
/// know, as grep, diff and ls give it; no report has this code.
inline constexpr int kUsageErrorStatus = 2;

struct CommandLine {
  Request request = Request::kRun;
  /// With kRun: how many plain arguments were given, none of them read.
  std::size_t ignored = 0;
  /// With kUsageError: the first option that is not known, as it was given.
  std::string unknown;
};

/// Reads the arguments after the program's name. Up to "--", an argument
/// that begins with "-" (but for "-" alone) is an option: --help, -h or /?
/// anywhere asks for the usage text; else any other option is a usage error,
/// the first one named; else --version or -V asks for the version. Every other
/// argument, and each one after "--", is plain: ignored and counted, as the
/// DOS program ignored them (a batch file may pass a node number).
CommandLine ReadCommandLine(int argc, const char* const* argv);

/// The usage text: what the program does, the files it reads and writes, its
/// exit status, where the manual is. Ends with a line end.
std::string UsageText();

/// "brindlewheat VERSION" and a line end.
std::string VersionText();

/// The line for standard error after a usage error (without its line end):
/// the option named, shown safely, and a pointer to --help.
std::string UsageErrorLine(const std::string& unknown);

}  // namespace bw
