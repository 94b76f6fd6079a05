#pragma once

#include <cstddef>
#include <string>

namespace bw {

/// What the command line asks for. The program reads no setting from it:
/// only the two requests that every command-line tool answers.
enum class Request {
  kRun,      ///< the run, as without arguments
  kHelp,     ///< --help or -h: the usage text on standard output
  kVersion,  ///< --version or -V: the name and the version on standard output
};

struct CommandLine {
  Request request = Request::kRun;
  /// With kRun: how many arguments were given, none of them read.
  std::size_t ignored = 0;
};

/// Reads the arguments after the program's name: --help or -h anywhere asks
/// for the usage text, else --version or -V for the version; anything else is
/// ignored and counted.
CommandLine ReadCommandLine(int argc, const char* const* argv);

/// The usage text: what the program does, the files it reads and writes, its
/// exit status, where the manual is. Ends with a line end.
std::string UsageText();

/// "brindlewheat VERSION" and a line end.
std::string VersionText();

}  // namespace bw
