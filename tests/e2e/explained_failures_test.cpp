// What a person reads on standard error after a run: the lines that explain a
// failure, the warnings after a normal end, and the command-line options. The
// report on standard output and the exit status stay what they were; the
// checks look for the file and a key word, never for the system's own words,
// which differ between C libraries, wine and languages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/run_outcome.h"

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
      {"BRNDL.CFG with LF line ends", withList("UPLOADS.LST\n32\nB\n"), 62, "BRNDL.CFG", "unix2dos BRNDL.CFG"},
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
       64, "128", "limit"},
      {"drive Q: from its root", withList(Settings("Q:\\UPLOADS.LST")), 68,
       "no drive Q:", "from the working directory"},
      {"drive Q: relative", withList(Settings("Q:UPLOADS.LST")), 68, "no drive Q:", "from the working directory"},
      {"the list missing", withList(Settings("MISSING.LST")), 53, "MISSING.LST", "not there"},
      {"a directory missing, cut to 8.3", withList(Settings("LongDirectoryName\\UPLOADS.LST")), 76, "LONGDIRE.CTO",
       "through the working directory"},
      {"a directory missing", withList(Settings("NODIR\\UPLOADS.LST")), 76, "NODIR", "missing"},
      {"a line longer than 32,766 bytes",
       [list](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         WriteFile(dir / "UPLOADS.LST", "ONE.ZIP\r\nTWO.ZIP\r\n" + std::string(40000, 'q') + "\r\n" + list);
       },
       5, "line 3", "LF line ends"},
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
       {"UPLOADS.LST", "35 lone LFs", "line 1", "unix2dos UPLOADS.LST"}},
      {"one LF among CR LFs", Settings("UPLOADS.LST"), oneLf, {"UPLOADS.LST", "1 lone LF (", "line 5", "sed -i"}},
      {"an entry appended with echo",
       Settings("UPLOADS.LST"),
       list + "LATE.ZIP  100 appended\n",
       {"UPLOADS.LST", "1 lone LF (", "line 36"}},
      {"BRNDL.CFG's last line with LF", "UPLOADS.LST\r\n32\r\nB\n", list, {"BRNDL.CFG", "1 lone LF (", "entry 3"}},
      // The fix names the file in place of FILE: a name that holds FILE itself.
      {"a list named DOWNFILE.LST",
       Settings("DOWNFILE.LST"),
       oneLf,
       {"warning: DOWNFILE.LST holds 1 lone LF (", "unix2dos DOWNFILE.LST, or sed -i 's/$/\\r/' DOWNFILE.LST"},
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
  std::string shown;
};

// --help and --version answer on standard output and end with 0, whatever
// the directory holds: nothing is read, created or changed there.
TEST(CommandLine, HelpAndVersionTouchNothing) {
  const OptionRun runs[] = {
      {{"--help"}, "Usage: brindlewheat"}, {{"-h"}, "Usage: brindlewheat"},          {{"--version"}, "brindlewheat "},
      {{"-V"}, "brindlewheat "},           {{"x", "--help"}, "Usage: brindlewheat"},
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
    }
  }
}

TEST(CommandLine, OtherArgumentsAreIgnoredWithOneLine) {
  TempDir plain;
  TempDir given;
  for (const TempDir* dir : {&plain, &given}) {
    WriteFile(*dir / "BRNDL.CFG", Example("BRNDL.CFG"));
    WriteFile(*dir / "UPLOADS.LST", Example("UPLOADS.LST"));
  }
  const RunResult without = RunIn(plain.path());
  const RunResult with = RunIn(given.path(), {.program = {}, .arguments = {"UPLOADS.LST", "-v"}, .inChild = {}});
  EXPECT_EQ(with.exitStatus, without.exitStatus);
  EXPECT_EQ(with.output, without.output);
  EXPECT_EQ(ReadFile(given / "DIR.SAV"), ReadFile(plain / "DIR.SAV"));
  const std::vector<std::string> own = OwnLines(with.errors);
  ASSERT_EQ(own.size(), 1u) << with.errors;
  EXPECT_NE(own[0].find("2 arguments ignored"), std::string::npos) << own[0];
}

}  // namespace
}  // namespace bw::e2e
