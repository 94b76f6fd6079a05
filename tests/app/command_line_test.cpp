/*
 * Checks how a command line is read and what the program answers to it, as three tests over plain
 * strings that open no file. The first feeds a table of argument lists through a helper that
 * builds an argv, and compares all of the result for each row. The other two check the texts a
 * person then sees: the line for an unknown option and the usage text, both also searched for
 * words of the other host.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/host_words.h"
#include "support/foreign_words.h"

namespace bw {
namespace {

// Puts a program name in front, as a host does, so an empty list still gives an argc of 1 and the
// first real argument sits at index 1. The pointers lead into the caller's strings, which must
// outlive the call.
CommandLine Read(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"brindlewheat"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Brackets keep the borders between arguments visible in a failure: "--" and "-n" show as
// [--][-n].
std::string Shown(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& argument : arguments) shown += "[" + argument + "]";
  return shown;
}

// What each command line asks for: the options a person types, the plain
// arguments a batch file passes (a node number), and "--" before either.
TEST(ReadCommandLine, EachArgumentIsAnOptionOrPlain) {
  struct Case {
    std::vector<std::string> arguments;
    Request request;
    // Plain arguments passed over by a run. It is 0 for every other request, even where a plain
    // one was given, as in "1" "/?".
    std::size_t ignored;
    // The first unknown option as typed, empty unless the request is a usage error.
    std::string unknown;
  };
  // The rows fix an order of precedence: help wins wherever it stands before "--", even after an
  // unknown option; an unknown option wins over the version. The first "--" is not counted, but a
  // second one is plain, so "--" "--" "/?" ignores 2.
  const Case cases[] = {
      {{}, Request::kRun, 0, ""},
      {{"1"}, Request::kRun, 1, ""},
      {{"-"}, Request::kRun, 1, ""},
      {{"--"}, Request::kRun, 0, ""},
      {{"--", "-n"}, Request::kRun, 1, ""},
      {{"--", "--help"}, Request::kRun, 1, ""},
      {{"--", "--", "/?"}, Request::kRun, 2, ""},
      {{"NODE1", "-", "x"}, Request::kRun, 3, ""},
      {{"--help"}, Request::kHelp, 0, ""},
      {{"-h"}, Request::kHelp, 0, ""},
      {{"/?"}, Request::kHelp, 0, ""},
      {{"1", "/?"}, Request::kHelp, 0, ""},
      {{"-n", "--help"}, Request::kHelp, 0, ""},
      {{"-V", "--help"}, Request::kHelp, 0, ""},
      {{"--version"}, Request::kVersion, 0, ""},
      {{"-V", "1"}, Request::kVersion, 0, ""},
      {{"-n"}, Request::kUsageError, 0, "-n"},
      {{"-n", "-x"}, Request::kUsageError, 0, "-n"},
      {{"1", "--dry-run"}, Request::kUsageError, 0, "--dry-run"},
      {{"--version", "-v"}, Request::kUsageError, 0, "-v"},
      {{"-hV"}, Request::kUsageError, 0, "-hV"},
      {{"--help=x"}, Request::kUsageError, 0, "--help=x"},
      {{"-n", "--"}, Request::kUsageError, 0, "-n"},
      // DOS switches: help in any letter case; any other "/" and one
      // character is a switch the program does not know, as "-n" is.
      {{"/h"}, Request::kHelp, 0, ""},
      {{"/H"}, Request::kHelp, 0, ""},
      {{"/help"}, Request::kHelp, 0, ""},
      {{"/HeLp"}, Request::kHelp, 0, ""},
      {{"/n", "/?"}, Request::kHelp, 0, ""},
      {{"/n"}, Request::kUsageError, 0, "/n"},
      {{"/Q", "-n"}, Request::kUsageError, 0, "/Q"},
      {{"/V"}, Request::kUsageError, 0, "/V"},
      {{"--version", "//"}, Request::kUsageError, 0, "//"},
      // A path typed by mistake, "/" alone, and switches after "--" stay plain.
      {{"/UPLOADS.LST"}, Request::kRun, 1, ""},
      {{"/hh", "/helpme"}, Request::kRun, 2, ""},
      {{"/"}, Request::kRun, 1, ""},
      {{"--", "/n", "/h"}, Request::kRun, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.ignored, c.ignored);
    EXPECT_EQ(line.unknown, c.unknown);
  }
}

TEST(UsageErrorLine, NamesTheOptionSafelyAndPointsToHelp) {
  EXPECT_EQ(UsageErrorLine("-n"),
            "brindlewheat: unknown option \"-n\": nothing was read or written (the settings come from BRNDL.CFG; see "
            "brindlewheat --help)");
  // The escape byte must not reach the terminal raw; the next check wants it spelled out as the
  // four characters \x1B.
  EXPECT_EQ(UsageErrorLine("-\x1B[2J").find('\x1B'), std::string::npos);
  EXPECT_NE(UsageErrorLine("-\x1B[2J").find("\"-\\x1B[2J\""), std::string::npos);
  EXPECT_EQ(UsageErrorLine("/n"),
            "brindlewheat: unknown option \"/n\": nothing was read or written (the settings come from BRNDL.CFG; see "
            "brindlewheat --help)");
  EXPECT_EQ(testing::ForeignWords(UsageErrorLine("/n"), testing::kBuiltForWindows), std::vector<std::string>{});
}

// The usage text fits a terminal of 80 by 25 with the shell's prompt below
// it, and names what a person needs of each option.
TEST(UsageText, FitsAScreenAndNamesTheRules) {
  const std::string text = UsageText();
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    // This must end the test, not just note a failure: with npos, start would wrap round to 0 and
    // the loop would never finish.
    ASSERT_NE(end, std::string::npos) << "ends with a line end";
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    ++lines;
    start = end + 1;
  }
  // Of 25 rows, 23 for the text leave two for the prompt.
  EXPECT_LE(lines, 23u);
  // The two spaces and the line end make the search match only where the command is set off by
  // spaces and closes its line.
  const std::string counts = "  " + std::string(CountsCommand()) + "\n";
  const std::string manual = std::string(ManualPointer()) + "\n";
  for (const std::string part :
       {"/?, /h", "--  ends the options", "\"-\" alone", "unknown option", "2 for an unknown",
        "\"/\" and one character", "40 bytes or more", "\"Files: 1\" at 32 is 39 bytes", counts.c_str()}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(text.ends_with(manual)) << text;
  EXPECT_EQ(testing::ForeignWords(text, testing::kBuiltForWindows), std::vector<std::string>{}) << text;
}

}  // namespace
}  // namespace bw
