/*
 * Checks the hint texts that tell a user which command to run or what is wrong on the host the
 * tests are built for. One test passes each listed text through ForeignWords, which returns the
 * other host's words found in it, and another compares exact strings. Both depend on
 * kBuiltForWindows, so a build checks only its own host's wording. The last test passes the flag
 * as a literal and so covers ForeignWords for both hosts in any build.
 */
#include "core/host_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/foreign_words.h"

namespace bw {
namespace {

using testing::ForeignWords;
using testing::kBuiltForWindows;

// Every text of this host's table names only what this host has.
TEST(HostWords, EveryTextNamesOnlyThisHostsTools) {
  const std::vector<std::string> texts{LineEndFix("UPLOADS.LST"),
                                       std::string(ByteOrderMarkFix()),
                                       NoSuchDrive("Q:"),
                                       std::string(OtherDriveHint()),
                                       EightThreeNameHint("uploads.list", "UPLOADS.LIS"),
                                       NullDeviceRedirection(1),
                                       NullDeviceRedirection(2),
                                       std::string(FileSizeLimitHint()),
                                       std::string(ManualPointer()),
                                       std::string(CountsCommand())};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // An empty text holds no foreign word and would pass the next check unnoticed.
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(ForeignWords(text, kBuiltForWindows), std::vector<std::string>{});
  }
}

// The commands shown run as shown, whatever the names hold: each name is one
// word of the host's shell.
TEST(HostWords, NamesAreQuotedForTheHostsShell) {
  if (kBuiltForWindows) {
    // PowerShell doubles a quote inside single quotes, so IT'S.LST becomes 'IT''S.LST'. Code page
    // 28591 maps each byte to one character and back, so only line ends change; the optional \r
    // keeps an existing CR LF from gaining a second CR.
    EXPECT_EQ(LineEndFix("IT'S.LST"),
              "in Notepad, Save as with Windows (CR LF) line ends and the encoding ANSI; or in PowerShell: $f = "
              "(Resolve-Path 'IT''S.LST').Path; $e = [Text.Encoding]::GetEncoding(28591); [IO.File]::WriteAllText($f, "
              "($e.GetString([IO.File]::ReadAllBytes($f)) -replace '\\r?\\n', \"`r`n\"), $e)");
    EXPECT_EQ(EightThreeNameHint("uploads.list", "UPLOADS.LIS"),
              "copy or rename \"uploads.list\" to UPLOADS.LIS, or write its own short name (dir /x shows it) in "
              "BRNDL.CFG");
    EXPECT_EQ(NoSuchDrive("Q:"), "no drive Q: on this computer");
  } else {
    EXPECT_EQ(LineEndFix("UPLOADS.LST"), "unix2dos UPLOADS.LST, or sed -i 's/$/\\r/' UPLOADS.LST");
    // Unquoted backticks would make the shell run id as a command.
    EXPECT_EQ(LineEndFix("`id`.lst"), "unix2dos '`id`.lst', or sed -i 's/$/\\r/' '`id`.lst'");
    // A single-quoted shell word cannot hold a single quote: it is closed, \' added, and reopened.
    EXPECT_EQ(LineEndFix("IT'S.LST"), "unix2dos 'IT'\\''S.LST', or sed -i 's/$/\\r/' 'IT'\\''S.LST'");
    EXPECT_EQ(EightThreeNameHint("uploads.list", "UPLOADS.LIS"),
              "give it that name with a link beside it: ln -s uploads.list UPLOADS.LIS");
    EXPECT_EQ(EightThreeNameHint("uploads list", "UPLOADS .LIS"),
              "give it that name with a link beside it: ln -s 'uploads list' 'UPLOADS .LIS'");
    EXPECT_EQ(EightThreeNameHint("it's", "IT'S"),
              "give it that name with a link beside it: ln -s 'it'\\''s' 'IT'\\''S'");
    EXPECT_EQ(NoSuchDrive("Q:"), "no drive Q: on this host");
  }
}

// The check itself: a whole word is found, a part of a longer word is not.
TEST(ForeignWords, FindsWholeWordsOnly) {
  EXPECT_EQ(ForeignWords("run unix2dos FILE, or sed -i", true), (std::vector<std::string>{"unix2dos", "sed"}));
  EXPECT_EQ(ForeignWords("The manual: man brindlewheat; on Linux", true), (std::vector<std::string>{"man", "Linux"}));
  // These words contain man, sed, ln, Linux and awk only as parts.
  EXPECT_EQ(ForeignWords("manual.txt, used, lnk, Linuxes, awkward", true), std::vector<std::string>{});
  EXPECT_EQ(ForeignWords("in Notepad, or PowerShell", false), (std::vector<std::string>{"Notepad", "PowerShell"}));
  EXPECT_EQ(ForeignWords("in Notepad, or PowerShell", true), std::vector<std::string>{});
}

}  // namespace
}  // namespace bw
