// What a person reads on standard error after a run: the lines that explain a
// failure, the warnings after a normal end, and the command-line options. The
// report on standard output and the exit status stay what they were; the
// checks look for the file and a key word, never for the system's own words,
// which differ between C libraries, wine and languages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/run_outcome.h"
#include "support/foreign_words.h"

namespace bw::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kLead = "brindlewheat: ";

std::string Example(const std::string& name) { return ReadFile(SourcePath() + "/examples/" + name); }

std::string Settings(const std::string& listPath, const std::string& column = "32") {
  return listPath + "\r\n" + column + "\r\nB\r\n";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The program's own lines on standard error (wine may add lines of its own).
std::vector<std::string> OwnLines(const std::string& errors) {
  std::vector<std::string> own;
  for (const std::string& line : Lines(errors)) {
    if (line.starts_with(kLead)) own.push_back(line);
  }
  return own;
}

// The words of the command that gives `name` CR LF line ends, as the program's
// host names it: the Linux tools, or the PowerShell line of the Windows build.
std::string LineEndFixOf(const std::string& name) {
  if (ProgramIsForWindows()) return "(Resolve-Path '" + name + "')";
  return "unix2dos " + name + ", or sed -i 's/$/\\r/' " + name;
}

// None of the program's lines names the other host's tools.
void ExpectOnlyTheHostsWords(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_EQ(testing::ForeignWords(line, ProgramIsForWindows()), std::vector<std::string>{}) << line;
  }
}

// Every byte of the program's lines is printable ASCII: nothing from a file
// reaches the terminal raw.
bool AllPrintable(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    for (const char byte : line) {
      if (byte < 0x20 || byte > 0x7E) return false;
    }
  }
  return true;
}

// Every file and directory under `directory` with its content ("" for a
// directory), to tell that a run changed nothing there.
std::map<std::string, std::string> Contents(const std::string& directory) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    contents[entry.path().string()] = entry.is_directory() ? "" : ReadFile(entry.path().string());
  }
  return contents;
}

struct ExplainedFailure {
  const char* what;
  std::function<void(const TempDir&)> lay;
  int code;
  /// Bytes that a line must show: the file, or the value read.
  std::string file;
  /// A word that says what went wrong or how to mend it.
  std::string keyWord;
};

std::vector<ExplainedFailure> Failures() {
  const std::string list = Example("UPLOADS.LST");
  const auto withList = [list](const std::string& settings) {
    return [list, settings](const TempDir& dir) {
      WriteFile(dir / "BRNDL.CFG", settings);
      WriteFile(dir / "UPLOADS.LST", list);
    };
  };
  return {
      {"no BRNDL.CFG", [list](const TempDir& dir) { WriteFile(dir / "UPLOADS.LST", list); }, 53, "BRNDL.CFG",
       "current directory"},
      {"only brndl.cfg.txt", [](const TempDir& dir) { WriteFile(dir / "brndl.cfg.txt", Settings("UPLOADS.LST")); }, 53,
       "\"brndl.cfg.txt\"", "rename"},
      {"only BRNDL.CFG with a blank", [](const TempDir& dir) { WriteFile(dir / "BRNDL.CFG ", Settings("A.LST")); }, 53,
       "\"BRNDL.CFG \"", "rename"},
      {"BRNDL.CFG with LF line ends", withList("UPLOADS.LST\n32\nB\n"), 62, "line 1 of BRNDL.CFG",
       LineEndFixOf("BRNDL.CFG")},
      {"BRNDL.CFG's line 2 ended by LF alone", withList("UPLOADS.LST\r\n32\nB\n"), 62, "line 2 of BRNDL.CFG",
       "entry 2 (the marker column) ran on"},
      {"BRNDL.CFG with two entries", withList("UPLOADS.LST\r\n32\r\n"), 62, "BRNDL.CFG", "entry 3"},
      {"BRNDL.CFG empty", withList(""), 62, "BRNDL.CFG", "empty"},
      {"an empty first line", withList("\r\n32\r\nB\r\n"), 52, "BRNDL.CFG", "empty"},
      {"a byte-order mark", withList(Settings("\xEF\xBB\xBFUPLOADS.LST")), 64, "\\xEF\\xBB\\xBFUPLOADS.LST",
       "byte-order mark"},
      {"12 bytes before the dot", withList(Settings("uploads-2024.lst")), 64, "uploads-2024.lst",
       "12 bytes before its dot"},
      {"a forbidden byte", withList(Settings("UP+LOADS.LST")), 64, "UP+LOADS.LST", "may not hold"},
      {"a control byte", withList(Settings("UP\x1B[2JLOADS.LST")), 64, "UP\\x1B[2JLOADS.LST", "may not hold"},
      {"a device name", withList(Settings("CONS:")), 64, "CONS:", "device"},
      {"longer than 128 bytes",
       withList(Settings("DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\"
                         "DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\"
                         "DIRECTRY\\UPLOADS.LST")),
       64, "128", "the working directory does not count"},
      {"drive Q: from its root", withList(Settings("Q:\\UPLOADS.LST")), 68,
       "no drive Q:", "from the working directory"},
      {"drive Q: relative", withList(Settings("Q:UPLOADS.LST")), 68, "no drive Q:", "from the working directory"},
      {"the list missing", withList(Settings("MISSING.LST")), 53, "MISSING.LST", "not there"},
      {"a directory missing, cut to 8.3", withList(Settings("LongDirectoryName\\UPLOADS.LST")), 76, "LONGDIRE.CTO",
       "(names are cut to 8.3)"},
      {"a list name that is not 8.3", withList(Settings("uploads.list")), 53, "\"UPLOADS.LIS\"",
       "(names are cut to 8.3)"},
      {"a directory missing", withList(Settings("NODIR\\UPLOADS.LST")), 76, "NODIR", "missing"},
      {"a line longer than 32,766 bytes",
       [list](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         WriteFile(dir / "UPLOADS.LST", "ONE.ZIP\r\nTWO.ZIP\r\n" + std::string(40000, 'q') + "\r\n" + list);
       },
       5, "line 3", "at most 32,766 bytes; this one begins at byte offset 18 of UPLOADS.LST"},
      {"a line without any line end",
       [](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         WriteFile(dir / "UPLOADS.LST", "ok\r\n" + std::string(10, ' ') + std::string(5000000, 'x'));
       },
       5, "line 2", "at most 32,766 bytes; this one begins at byte offset 4 of UPLOADS.LST"},
      {"a list with LF line ends",
       [list](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         std::string lines;
         while (lines.size() <= 40000) lines += "ENTRY.ZIP  100 a file\n";
         WriteFile(dir / "UPLOADS.LST", lines);
       },
       5, "it has LF line ends, which read as one line; give it CR LF line ends: ", LineEndFixOf("UPLOADS.LST")},
      {"a marker column of 0", withList(Settings("UPLOADS.LST", "0")), 5, "BRNDL.CFG", "11 to 32,767"},
      {"a marker column of a million", withList(Settings("UPLOADS.LST", "1e6")), 6, "BRNDL.CFG", "11 to 32,767"},
      {"a type mark that does not fit", withList(Settings("UPLOADS.LST", "32.5%")), 13, "\"32.5%\"", "-32,768"},
      {"the list is DIR.SAV",
       [](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("dir.sav"));
         WriteFile(dir / "DIR.SAV", "ONE.ZIP\r\n");
       },
       55, "DIR.SAV", "file being read"},
      {"DIR.SAV a directory",
       [list](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         WriteFile(dir / "UPLOADS.LST", list);
         fs::create_directory(dir / "DIR.SAV");
       },
       75, "DIR.SAV", "(75)"},
      {"the disk full",
       [list](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         WriteFile(dir / "UPLOADS.LST", list);
         fs::create_symlink("/dev/full", dir / "DIR.SAV");
       },
       61, "DIR.SAV", "make room"},
      {"the list a directory",
       [](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS"));
         fs::create_directory(dir / "uploads");
       },
       75, "UPLOADS", "(75)"},
  };
}

TEST(ExplainedFailure, StandardErrorSaysWhatFailedAndTheReportStays) {
  for (const ExplainedFailure& c : Failures()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.lay(dir);
    const RunResult result = RunIn(dir.path());
    EXPECT_EQ(result.exitStatus, c.code);
    EXPECT_EQ(ReportedMessage(result.output), MessageOf(c.code)) << result.output;
    const std::vector<std::string> own = OwnLines(result.errors);
    ASSERT_FALSE(own.empty()) << result.errors;
    EXPECT_LE(own.size(), 3u) << result.errors;
    EXPECT_TRUE(AllPrintable(own)) << result.errors;
    EXPECT_NE(result.errors.find(c.file), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find(c.keyWord), std::string::npos) << result.errors;
    ExpectOnlyTheHostsWords(own);
  }
}

// Once DIR.SAV was opened, the last line says what it holds now.
TEST(ExplainedFailure, TheLastLineSaysWhatDirSavHolds) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST", "0"));
  WriteFile(dir / "UPLOADS.LST",
            "ONE.ZIP  1024 A tool\r\nTWO.ZIP  2048 Another\r\n" + std::string(10, ' ') + std::string(30, 'x') + "\r\n");
  const RunResult result = RunIn(dir.path());
  EXPECT_EQ(result.exitStatus, 5);
  const std::vector<std::string> own = OwnLines(result.errors);
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.back(), kLead + "DIR.SAV now holds the 2 lines copied before the failure, not the whole list");
}

struct Warned {
  const char* what;
  std::string settings;
  std::string list;
  /// Bytes that the warning must show.
  std::vector<std::string> shown;
  /// The name the list is written under.
  std::string listName = "UPLOADS.LST";
};

// A warning is written after the run's work is done, where a request to
// terminate is no longer looked at: a run that never ended would hang its
// caller. Each run is bounded, and ends with 142 (SIGALRM) if it goes on.
RunResult BoundedRunIn(const std::string& directory) {
  return RunIn(directory, {.program = {}, .arguments = {}, .inChild = [] {
                             alarm(30);
                             return true;
                           }});
}

TEST(LineFeedWarning, ComesAfterAGoodRunWithTheCountTheFirstLineAndTheFix) {
  const std::string list = Example("UPLOADS.LST");
  std::string oneLf = list;
  // The CR of the fifth line end goes, as an editor that mixes line ends leaves it.
  std::size_t at = 0;
  for (int line = 0; line < 5; ++line) at = oneLf.find("\r\n", at) + 2;
  oneLf.erase(at - 2, 1);
  std::string allLf;
  for (const char byte : list) {
    if (byte != '\r') allLf += byte;
  }
  const Warned cases[] = {
      {"the list with LF line ends",
       Settings("UPLOADS.LST"),
       allLf,
       {"UPLOADS.LST", "35 lone LFs", "line 1", LineEndFixOf("UPLOADS.LST")}},
      {"one LF among CR LFs",
       Settings("UPLOADS.LST"),
       oneLf,
       {"UPLOADS.LST", "1 lone LF (", "line 5", LineEndFixOf("UPLOADS.LST")}},
      {"an entry appended with echo",
       Settings("UPLOADS.LST"),
       list + "LATE.ZIP  100 appended\n",
       {"UPLOADS.LST", "1 lone LF (", "line 36"}},
      {"BRNDL.CFG's last line with LF", "UPLOADS.LST\r\n32\r\nB\n", list, {"BRNDL.CFG", "1 lone LF (", "entry 3"}},
      // The fix names the file in place of FILE: a name that holds FILE itself.
      {"a list named DOWNFILE.LST",
       Settings("DOWNFILE.LST"),
       oneLf,
       {"warning: DOWNFILE.LST holds 1 lone LF (", LineEndFixOf("DOWNFILE.LST")},
       "DOWNFILE.LST"},
  };
  for (const Warned& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", c.settings);
    WriteFile(dir / c.listName, c.list);
    const RunResult result = BoundedRunIn(dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(ReportedMessage(result.output), "");
    const std::vector<std::string> own = OwnLines(result.errors);
    ASSERT_EQ(own.size(), 1u) << result.errors;
    EXPECT_TRUE(own[0].starts_with(kLead + "warning: ")) << own[0];
    for (const std::string& part : c.shown) EXPECT_NE(own[0].find(part), std::string::npos) << part << " in " << own[0];
    ExpectOnlyTheHostsWords(own);
  }
}

TEST(LineFeedWarning, NothingAfterAGoodRunWithCrLfLineEnds) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", Example("BRNDL.CFG"));
  WriteFile(dir / "UPLOADS.LST", Example("UPLOADS.LST"));
  const RunResult result = RunIn(dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(OwnLines(result.errors), std::vector<std::string>{});
}

struct OptionRun {
  std::vector<std::string> arguments;
  /// What the output begins with, or the option that the error names.
  std::string shown;
};

// --help and --version answer on standard output and end with 0, whatever
// the directory holds: nothing is read, created or changed there.
TEST(CommandLine, HelpAndVersionTouchNothing) {
  const OptionRun runs[] = {
      {{"--help"}, "Usage: brindlewheat"},       {{"-h"}, "Usage: brindlewheat"},
      {{"--version"}, "brindlewheat "},          {{"-V"}, "brindlewheat "},
      {{"x", "--help"}, "Usage: brindlewheat"},  {{"/?"}, "Usage: brindlewheat"},
      {{"-n", "--help"}, "Usage: brindlewheat"}, {{"/h"}, "Usage: brindlewheat"},
      {{"/H"}, "Usage: brindlewheat"},           {{"/help"}, "Usage: brindlewheat"},
      {{"/HELP"}, "Usage: brindlewheat"},
  };
  for (const bool withFiles : {false, true}) {
    for (const OptionRun& run : runs) {
      SCOPED_TRACE(run.arguments.back() + (withFiles ? " beside BRNDL.CFG" : " in an empty directory"));
      TempDir dir;
      if (withFiles) {
        WriteFile(dir / "BRNDL.CFG", Example("BRNDL.CFG"));
        WriteFile(dir / "UPLOADS.LST", Example("UPLOADS.LST"));
      }
      const std::map<std::string, std::string> before = Contents(dir.path());
      const RunResult result = RunIn(dir.path(), {.program = {}, .arguments = run.arguments, .inChild = {}});
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_TRUE(result.output.starts_with(run.shown)) << result.output;
      EXPECT_EQ(OwnLines(result.errors), std::vector<std::string>{});
      EXPECT_EQ(Contents(dir.path()), before);
      ExpectOnlyTheHostsWords(Lines(result.output));
    }
  }
}

// An option the program does not know (a person looking for a dry run, say):
// nothing is read, created or drawn, standard output stays empty, one line on
// standard error names it, and the status is 2.
TEST(CommandLine, AnUnknownOptionTouchesNothing) {
  const OptionRun runs[] = {{{"-n"}, "-n"},       {{"--dry-run"}, "--dry-run"}, {{"1", "-x"}, "-x"},
                            {{"-V", "-q"}, "-q"}, {{"-n", "--"}, "-n"},         {{"/n"}, "/n"},
                            {{"/Q"}, "/Q"},       {{"x", "/n", "-q"}, "/n"}};
  for (const bool withFiles : {false, true}) {
    for (const OptionRun& run : runs) {
      SCOPED_TRACE(run.shown + (withFiles ? " beside BRNDL.CFG" : " in an empty directory"));
      TempDir dir;
      if (withFiles) {
        WriteFile(dir / "BRNDL.CFG", Example("BRNDL.CFG"));
        WriteFile(dir / "UPLOADS.LST", Example("UPLOADS.LST"));
        WriteFile(dir / "DIR.SAV", "an older DIR.SAV\r\n");
      }
      const std::map<std::string, std::string> before = Contents(dir.path());
      const RunResult result = RunIn(dir.path(), {.program = {}, .arguments = run.arguments, .inChild = {}});
      EXPECT_EQ(result.exitStatus, 2);
      EXPECT_EQ(result.output, "");
      EXPECT_EQ(OwnLines(result.errors), std::vector<std::string>{kLead + "unknown option \"" + run.shown +
                                                                  "\": nothing was read or written (the settings "
                                                                  "come from BRNDL.CFG; see brindlewheat --help)"});
      EXPECT_EQ(Contents(dir.path()), before);
    }
  }
}

// Plain arguments, "-" and whatever follows "--" among them, are ignored as
// the DOS program ignored them: the run is the one without them, and one
// line after the end says how many.
TEST(CommandLine, PlainArgumentsAreIgnoredWithOneLine) {
  TempDir plain;
  TempDir given;
  for (const TempDir* dir : {&plain, &given}) {
    WriteFile(*dir / "BRNDL.CFG", Example("BRNDL.CFG"));
    WriteFile(*dir / "UPLOADS.LST", Example("UPLOADS.LST"));
  }
  const RunResult without = RunIn(plain.path());
  const RunResult with = RunIn(
      given.path(), {.program = {}, .arguments = {"UPLOADS.LST", "/UPLOADS.LST", "-", "--", "-v"}, .inChild = {}});
  EXPECT_EQ(with.exitStatus, without.exitStatus);
  EXPECT_EQ(with.output, without.output);
  EXPECT_EQ(ReadFile(given / "DIR.SAV"), ReadFile(plain / "DIR.SAV"));
  const std::vector<std::string> own = OwnLines(with.errors);
  ASSERT_EQ(own.size(), 1u) << with.errors;
  EXPECT_NE(own[0].find("4 arguments ignored"), std::string::npos) << own[0];
}

// The command that --help gives for the two counts, run on what a real run
// left on standard output, gives them.
TEST(CommandLine, TheHelpsCommandTakesTheCountsFromARealRun) {
  const RunResult help = RunIn(TempDir().path(), {.program = {}, .arguments = {"--help"}, .inChild = {}});
  std::string command;
  for (const std::string& line : Lines(help.output)) {
    if (line.starts_with("  tail -n 1 FILE")) command = line;
  }
  ASSERT_FALSE(command.empty()) << help.output;
  struct Case {
    const char* what;
    std::string list;
    std::string counts;
  };
  const Case cases[] = {
      {"the example", Example("UPLOADS.LST"), "35 8"},
      {"an empty list", "", "0 0"},
      {"a last line without its end", Example("UPLOADS.LST") + "          Uploaded by: a tail", "36 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", Example("BRNDL.CFG"));
    WriteFile(dir / "UPLOADS.LST", c.list);
    const RunResult run = RunIn(dir.path());
    ASSERT_EQ(run.exitStatus, 0);
    WriteFile(dir / "last-run.txt", run.output);
    std::string shell = command;
    shell.replace(shell.find("FILE"), 4, "'" + (dir / "last-run.txt") + "'");
    FILE* pipe = popen(shell.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string counts;
    char chunk[256];
    for (std::size_t size; (size = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) counts.append(chunk, size);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(counts, c.counts + "\n") << shell;
  }
}

// Settings that select nothing end normally and say so, one line each: what
// was seen and what to change. DIR.SAV and standard output stay those of the
// same run without the warning.
TEST(SettingsWarning, ComesAfterANormalEndWithWhatToChange) {
  const std::string list = Example("UPLOADS.LST");
  struct Case {
    const char* what;
    std::string settings;
    std::string list;
    std::string shown;
  };
  const Case cases[] = {
      {"the marker column one off", "UPLOADS.LST\r\n31\r\nU\r\n", list, "set line 2 of BRNDL.CFG to 32"},
      {"the marker column inside the indent", "UPLOADS.LST\r\n10.5\r\nU\r\n", Crlf({"ONE.ZIP"}),
       "inside the 10 blanks"},
      {"an action of a word", "UPLOADS.LST\r\n32\r\nUploaded\r\n", list, "reads \"UPLOADED\""},
      {"an empty list", "UPLOADS.LST\r\n32\r\nU\r\n", "", "no line was read"},
      {"a comma after the marker column", "UPLOADS.LST\r\n32,\r\nU\r\n", list,
       "line 3, \"U\", was not read: take that comma away"},
      {"a comma before the marker letter", "UPLOADS.LST\r\n32\r\n,U\r\n", list,
       "\"U\" after it was not read: take that comma away"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", c.settings);
    WriteFile(dir / "UPLOADS.LST", c.list);
    const RunResult result = RunIn(dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(ReportedMessage(result.output), "");
    const std::vector<std::string> own = OwnLines(result.errors);
    ASSERT_EQ(own.size(), 1u) << result.errors;
    EXPECT_TRUE(own[0].starts_with(kLead + "warning: ")) << own[0];
    EXPECT_NE(own[0].find(c.shown), std::string::npos) << own[0];
    EXPECT_TRUE(AllPrintable(own));
    ExpectOnlyTheHostsWords(own);
  }
}

// Settings that the warnings leave alone: an ordinary BRNDL.CFG, one with a
// line of notes after the letter (cron would mail a warning every night), and
// the letter given on line 2 after a comma.
TEST(SettingsWarning, NoneForSettingsThatSelectAsWritten) {
  for (const std::string& settings :
       {Example("BRNDL.CFG"), Example("BRNDL.CFG") + "notes: run nightly, 32 is right\r\n",
        std::string("UPLOADS.LST\r\n32,U\r\n")}) {
    SCOPED_TRACE(settings);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", settings);
    WriteFile(dir / "UPLOADS.LST", Example("UPLOADS.LST"));
    const RunResult result = RunIn(dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(OwnLines(result.errors), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(dir / "DIR.SAV"), Example("DIR.SAV.expected"));
  }
}

// A directory that is missing is named as the host has it; a path typed from
// the root is not looked up from the working directory, and says so.
TEST(ExplainedFailure, AMissingDirectoryIsNamedAsTheSettingsWroteIt) {
  struct Case {
    std::string typed;
    bool fromRoot;
  };
  for (const Case& c : {Case{"\\NODIR20\\UPLOADS.LST", true}, Case{"C:\\NODIR20\\UPLOADS.LST", true},
                        Case{"NODIR20\\UPLOADS.LST", false}}) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", Settings(c.typed));
    const RunResult result = RunIn(dir.path());
    EXPECT_EQ(result.exitStatus, 76);
    const std::vector<std::string> own = OwnLines(result.errors);
    ASSERT_FALSE(own.empty()) << result.errors;
    EXPECT_NE(own[0].find("\"" + c.typed + "\""), std::string::npos) << own[0];
    EXPECT_NE(own[0].find("NODIR20"), own[0].rfind("NODIR20")) << "the host's name of it too: " << own[0];
    EXPECT_EQ(own[0].find("looked up from") != std::string::npos, !c.fromRoot) << own[0];
  }
}

}  // namespace
}  // namespace bw::e2e
