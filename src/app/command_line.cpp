#include "app/command_line.h"

#include <string_view>

namespace bw {

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    if (argument == "--help" || argument == "-h") return {Request::kHelp, 0};
    if (argument == "--version" || argument == "-V") version = true;
  }
  if (version) return {Request::kVersion, 0};
  line.ignored = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  return line;
}

std::string UsageText() {
  return "Usage: brindlewheat\n"
         "       brindlewheat --help | --version\n"
         "\n"
         "Cleans an upload list: copies the list named in BRNDL.CFG to DIR.SAV, leaving\n"
         "out the continuation lines that carry a selected marker (\"Files: \" or\n"
         "\"Uploaded by: \") at the marker column, and shows its progress on an 80x25\n"
         "status screen. The list itself is only read.\n"
         "\n"
         "Reads   BRNDL.CFG in the current directory, three lines ended by CR LF:\n"
         "        the list's path, the marker column, the marker letter (U, F or B)\n"
         "Writes  DIR.SAV in the current directory (replaced on every run)\n"
         "\n"
         "The last line on standard output is the summary, or a one-line report of\n"
         "a failure; the exit status is 0 after a good run, else the report's code.\n"
         "An explanation of a failure and warnings go to standard error.\n"
         "No other option is read; any other argument is ignored.\n"
         "\n"
         "  -h, --help     show this text and end\n"
         "  -V, --version  show the name and version and end\n"
         "\n"
         "The manual: man brindlewheat\n";
}

std::string VersionText() { return std::string("brindlewheat ") + BRINDLEWHEAT_VERSION + "\n"; }

}  // namespace bw
