// Standard output and standard error aimed by the shell at one of the run's
// own files (BRNDL.CFG, the list, DIR.SAV): the program writes nothing into
// that descriptor, the file stays as the shell left it, and the other two
// stay byte for byte as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace bw::e2e {
namespace {

const std::string kSettings = "UPLOADS.LST\r\n32\r\nU\r\n";

// Runs `command` under sh in `dir`, with the program as $0, under a limit of
// 8 MB a file: a program that read its own screen text back from the list
// (>>UPLOADS.LST) would otherwise grow it until the disk is full.
RunResult RunUnderShell(const TempDir& dir, const std::string& command) {
  return RunIn(dir.path(), {.program = "/bin/sh",
                            .arguments = {"-c", "ulimit -f 16384; " + command + " </dev/null", ProgramPath()},
                            .inChild = {}});
}

std::string Line(const std::string& stream, const std::string& file, const std::string& redirection) {
  return "brindlewheat: " + stream + " is " + file + " itself: nothing was written to it; send " + stream +
         " elsewhere, for example " + redirection + "\n";
}

TEST(OwnFiles, AStandardStreamOnOneOfTheRunsFilesWritesNothingIntoIt) {
  const std::string list = LongUploadList();
  const std::string old = "ENTRY1.ZIP from an older run\r\n";
  struct Case {
    std::string redirection;  // after the program's name
    std::string file;         // the file it aims at
    std::string settings;
    bool emptied;  // the shell empties the file before the start
    int status;
  };
  std::vector<Case> cases;
  for (const std::string file : {"DIR.SAV", "UPLOADS.LST", "BRNDL.CFG"}) {
    for (const std::string redirection : {">", ">>", "1<>", "2>", "2>>"}) {
      const bool emptied = redirection == ">" || redirection == "2>";
      cases.push_back({redirection + file, file, kSettings, emptied, 55});
    }
  }
  // BRNDL.CFG without its third entry fails before the list is opened: the
  // run's own code, and its report is not appended to the list.
  cases.push_back({">>UPLOADS.LST", "UPLOADS.LST", "UPLOADS.LST\r\n32\r\n", false, 62});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection + (c.status == 62 ? " (BRNDL.CFG without its third entry)" : ""));
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", c.settings);
    WriteFile(dir / "UPLOADS.LST", list);
    WriteFile(dir / "DIR.SAV", old);
    const std::string names[] = {"BRNDL.CFG", "UPLOADS.LST", "DIR.SAV"};
    const std::string before[] = {c.settings, list, old};
    const RunResult result = RunUnderShell(dir, "exec \"$0\" " + c.redirection);
    EXPECT_EQ(result.exitStatus, c.status);
    for (int i = 0; i < 3; ++i) {
      const std::string content = ReadFile(dir / names[i]);
      EXPECT_TRUE(content == (names[i] == c.file && c.emptied ? std::string() : before[i]))
          << names[i] << " holds " << content.size() << " bytes";
    }
    if (c.redirection[0] != '2') {
      EXPECT_TRUE(result.errors.starts_with(Line("standard output", c.file, ">/dev/null"))) << result.errors;
    } else {
      EXPECT_TRUE(result.output.ends_with(Line("standard error", c.file, "2>/dev/null")))
          << result.output.substr(result.output.size() - std::min<std::size_t>(200, result.output.size()));
      EXPECT_EQ(result.errors, "");
    }
  }
}

// Both streams on files of the run: the status alone tells. Standard output
// on /dev/null or into a pipe is no file of the run: the run is a normal one.
TEST(OwnFiles, BothStreamsOnTheRunsFilesOrOnDevices) {
  const std::string list = LongUploadList();
  struct Case {
    std::string command;
    int status;
  };
  const Case cases[] = {
      {"exec \"$0\" >>DIR.SAV 2>&1", 55},
      {"exec \"$0\" >>DIR.SAV 2>>UPLOADS.LST", 55},
      {"exec \"$0\" >/dev/null", 0},
      {"\"$0\" | cat >/dev/null", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", kSettings);
    WriteFile(dir / "UPLOADS.LST", list);
    WriteFile(dir / "DIR.SAV", "old\r\n");
    const RunResult result = RunUnderShell(dir, c.command);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_TRUE(ReadFile(dir / "BRNDL.CFG") == kSettings);
    EXPECT_TRUE(ReadFile(dir / "UPLOADS.LST") == list);
    if (c.status == 0) {
      EXPECT_EQ(ReadFile(dir / "DIR.SAV").size(), list.size() - 429 * 55) << "the list without its marker lines";
      EXPECT_EQ(result.errors, "");
    } else {
      EXPECT_EQ(ReadFile(dir / "DIR.SAV"), "old\r\n");
      EXPECT_EQ(result.output.size() + result.errors.size(), 0u) << "the status alone tells";
    }
  }
}

// DIR.SAV a link, hard or symbolic, to BRNDL.CFG, which is closed before
// DIR.SAV is opened: refused with 55, BRNDL.CFG kept as it was.
TEST(OwnFiles, DirSavALinkToBrndlCfgIsNotWritten) {
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "a hard link" : "a symbolic link");
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", kSettings);
    WriteFile(dir / "UPLOADS.LST", LongUploadList());
    if (hard) {
      ASSERT_EQ(::link((dir / "BRNDL.CFG").c_str(), (dir / "DIR.SAV").c_str()), 0);
    } else {
      ASSERT_EQ(::symlink("BRNDL.CFG", (dir / "DIR.SAV").c_str()), 0);
    }
    const RunResult result = RunIn(dir.path());
    EXPECT_EQ(result.exitStatus, 55);
    EXPECT_EQ(ReadFile(dir / "BRNDL.CFG"), kSettings);
    EXPECT_TRUE(
        result.errors.starts_with("brindlewheat: DIR.SAV cannot be written: it is BRNDL.CFG, read earlier "
                                  "in this run, reached by another name (a link)\n"))
        << result.errors;
  }
}

}  // namespace
}  // namespace bw::e2e
