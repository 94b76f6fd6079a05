// Standard output and standard error aimed by cmd at one of the run's own
// files: cmd opens the file itself (and empties it for > and 2>) before the
// program starts, and holds it for writing, which the program's writer would
// meet as a sharing violation; the program tells the file by its identity
// first, writes nothing into that handle, and ends with 55.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace bw::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the program in `dir` through cmd /c, with `redirection` after its name.
RunResult RunThroughCmd(const TempDir& dir, const std::string& redirection) {
  wchar_t system[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  const fs::path cmd = fs::path(std::wstring(system, length)) / L"cmd.exe";
  WriteFile(dir / "RUN.BAT", "@\"" + fs::absolute(fs::path(ProgramPath())).string() + "\" " + redirection +
                                 "\r\n@exit /b %errorlevel%\r\n");
  return RunIn(dir.path(), {.program = cmd.string(), .arguments = {"/c", "RUN.BAT"}, .inChild = {}});
}

std::string Line(const std::string& stream, const std::string& file, const std::string& redirection) {
  return "brindlewheat: " + stream + " is " + file + " itself: nothing was written to it; send " + stream +
         " elsewhere, for example " + redirection + "\n";
}

TEST(OwnFilesThroughCmd, AStandardStreamOnOneOfTheRunsFilesWritesNothingIntoIt) {
  const std::string settings = "UPLOADS.LST\r\n32\r\nU\r\n";
  const std::string list = LongUploadList();
  const std::string old = "ENTRY1.ZIP from an older run\r\n";
  for (const std::string file : {"DIR.SAV", "UPLOADS.LST", "BRNDL.CFG"}) {
    for (const std::string redirection : {">", ">>", "2>"}) {
      SCOPED_TRACE(redirection + file);
      TempDir dir;
      WriteFile(dir / "BRNDL.CFG", settings);
      WriteFile(dir / "UPLOADS.LST", list);
      WriteFile(dir / "DIR.SAV", old);
      const RunResult result = RunThroughCmd(dir, redirection + file);
      EXPECT_EQ(result.exitStatus, 55);
      const std::string names[] = {"BRNDL.CFG", "UPLOADS.LST", "DIR.SAV"};
      const std::string before[] = {settings, list, old};
      for (int i = 0; i < 3; ++i) {
        const bool emptied = names[i] == file && redirection != ">>";
        EXPECT_EQ(ReadFile(dir / names[i]), emptied ? std::string() : before[i]) << names[i];
      }
      if (redirection == "2>") {
        EXPECT_TRUE(result.output.ends_with(Line("standard error", file, "2>NUL"))) << result.output.size();
      } else {
        EXPECT_TRUE(result.errors.starts_with(Line("standard output", file, ">NUL"))) << result.errors;
      }
    }
  }
}

}  // namespace
}  // namespace bw::e2e
