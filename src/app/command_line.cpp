/*
 * Turns the program's arguments into a single request and builds the texts that answer it. One
 * pass over the arguments settles what wins: help returns at once, while an unknown option and a
 * version request are only remembered and weighed after the loop. The text functions return
 * strings and print nothing, so output and exit status are left to the caller.
 */
#include "app/command_line.h"

#include <string_view>

#include "core/ascii.h"
#include "core/error_lead.h"
#include "core/host_words.h"
#include "core/printable.h"

namespace bw {
namespace {

// "/?", "/h" and "/help" in any letter case: how DOS programs are asked for help.
bool IsSlashHelp(std::string_view argument) {
  // "/h" also has the shape of a DOS switch, so this test must come before IsSlashSwitch or it
  // would be reported as unknown.
  return argument == "/?" || AsciiCaseBlindEqual(argument, "/H") || AsciiCaseBlindEqual(argument, "/HELP");
}

// "/" and one character, a DOS switch ("/n", "/Q"): a path would be longer.
bool IsSlashSwitch(std::string_view argument) { return argument.size() == 2 && argument.front() == '/'; }

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool version = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    // A null entry is read as empty text, since a string_view cannot be built from null; it then
    // counts as a plain argument.
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    // Tested first, so that even "--help" after "--" is only counted.
    if (optionsEnded) {
      ++line.ignored;
    } else if (argument == "--help" || argument == "-h" || IsSlashHelp(argument)) {
      // Asked for anywhere, the usage text is what the person needs.
      return {Request::kHelp, 0, {}};
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--version" || argument == "-V") {
      version = true;
    } else if ((argument.size() > 1 && argument.front() == '-') || IsSlashSwitch(argument)) {
      // Whatever gets here has at least two characters, so an empty name means none was found yet.
      // The loop goes on because a later "--help" still wins.
      if (line.unknown.empty()) line.unknown = argument;
    } else {
      // "-", an empty argument and a path such as "/tmp" end here.
      ++line.ignored;
    }
  }
  // A mistyped option (a dry run that does not exist, say) must not run the
  // pass and replace DIR.SAV.
  if (!line.unknown.empty()) return {Request::kUsageError, 0, line.unknown};
  // Comes after the unknown option: "--version -x" is a usage error naming "-x".
  if (version) return {Request::kVersion, 0, {}};
  return line;
}

// The options listed here are written by hand and must follow ReadCommandLine. In the example, the
// 8 bytes of "Files: 1" fill columns 32 to 39, one short of 40.
std::string UsageText() {
  return "Usage: brindlewheat\n"
         "       brindlewheat --help | --version\n"
         "\n"
         "Copies the list named in BRNDL.CFG to DIR.SAV without the continuation lines\n"
         "that carry a selected marker (\"Files: \" or \"Uploaded by: \") at the marker\n"
         "column, showing its progress on an 80x25 status screen; the list is only read.\n"
         "BRNDL.CFG, in the current directory: three lines ended by CR LF, the list's\n"
         "path, the marker column, the marker letter (U, F, or any other for both).\n"
         "Left out is a line of 40 bytes or more that begins with 10 blanks and has a\n"
         "selected marker exactly at the column (\"Files: 1\" at 32 is 39 bytes: kept).\n"
         "\n"
         "Redirected, standard output ends with the length of the list's last line and\n"
         "the summary (\" 67  866  lines read and  172  lines deleted.\"), or a failure's\n"
         "report; on a terminal the summary is row 15. A good run's two counts:\n"
         "  " +
         std::string(CountsCommand()) +
         "\n"
         "Exit status: 0 after a good run, else the report's code; 2 for an unknown\n"
         "option. Explanations of a failure and warnings go to standard error.\n"
         "  -h, --help, /?, /h  show this text and end   -V, --version  show the version\n"
         "  --  ends the options: what follows, like \"-\" alone, is a plain argument,\n"
         "      ignored as the DOS program ignored it (a line on standard error says so)\n"
         "Any other argument that begins with \"-\", or \"/\" and one character (/n), is\n"
         "an unknown option: nothing is done.\n" +
         std::string(ManualPointer()) + "\n";
}

std::string VersionText() { return std::string("brindlewheat ") + BRINDLEWHEAT_VERSION + "\n"; }

std::string UsageErrorLine(const std::string& unknown) {
  std::string line = std::string(kErrorLead) + "unknown option \"";
  // The argument may hold control bytes, so it goes through Printable before it joins the line.
  line += Printable(unknown);
  line += "\": nothing was read or written (the settings come from BRNDL.CFG; see brindlewheat --help)";
  return line;
}

}  // namespace bw
