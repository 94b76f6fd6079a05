// Runs of the built program that fail at their start or at DIR.SAV: each ends
// with its code as the exit status, reports its message, and leaves the files
// it had no business changing as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace bw::e2e {
namespace {

namespace fs = std::filesystem;

std::string Settings(const std::string& listPath) { return listPath + "\r\n32\r\nu\r\n"; }

std::string Example(const std::string& name) { return ReadFile(SourcePath() + "/examples/" + name); }

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// What DIR.SAV must look like after the run.
enum class SaveAfter {
  kAbsent,     // never created
  kUnchanged,  // the content it had before the run
  kDevice,     // still the link to /dev/full
};

struct FailureRun {
  const char* what;
  std::function<void(const TempDir&)> lay;
  int code;
  const char* message;
  SaveAfter save;
};

const std::string kOldSave = "an older DIR.SAV\r\nthat must stay as it is\r\n";

std::vector<FailureRun> Runs() {
  const std::string list = Example("UPLOADS.LST");
  return {
      {"no settings file", [=](const TempDir& dir) { WriteFile(dir / "UPLOADS.LST", list); }, 53, "File not found",
       SaveAfter::kAbsent},
      {"the list does not exist",
       [](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         WriteFile(dir / "DIR.SAV", kOldSave);
       },
       53, "File not found", SaveAfter::kUnchanged},
      {"the list in a directory that does not exist",
       [=](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("NODIR\\UPLOADS.LST"));
         WriteFile(dir / "UPLOADS.LST", list);
         WriteFile(dir / "DIR.SAV", kOldSave);
       },
       76, "Path not found", SaveAfter::kUnchanged},
      {"the list named dir.sav",
       [](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("dir.sav"));
         WriteFile(dir / "DIR.SAV", kOldSave);
       },
       55, "File already open", SaveAfter::kUnchanged},
      {"the list a symbolic link to DIR.SAV",
       [](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         WriteFile(dir / "DIR.SAV", kOldSave);
         fs::create_symlink("DIR.SAV", dir / "UPLOADS.LST");
       },
       55, "File already open", SaveAfter::kUnchanged},
      {"the list path names a directory",
       [](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS"));
         fs::create_directory(dir / "uploads");
         WriteFile(dir / "DIR.SAV", kOldSave);
       },
       75, "Path/File access error", SaveAfter::kUnchanged},
      // A list of several blocks fails in the middle of the pass, a list of one
      // short line only when DIR.SAV is closed at its end.
      {"DIR.SAV a link to /dev/full, the first block",
       [=](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         WriteFile(dir / "UPLOADS.LST", list);
         fs::create_symlink("/dev/full", dir / "DIR.SAV");
       },
       61, "Disk full", SaveAfter::kDevice},
      {"DIR.SAV a link to /dev/full, the last block at the end",
       [](const TempDir& dir) {
         WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST"));
         WriteFile(dir / "UPLOADS.LST", "ONE.ZIP       1234  01-02-93  one short line\r\n");
         fs::create_symlink("/dev/full", dir / "DIR.SAV");
       },
       61, "Disk full", SaveAfter::kDevice},
  };
}

TEST(FailureRun, EndsWithItsCodeAndLeavesTheFilesAsTheyWere) {
  ASSERT_TRUE(fs::exists("/dev/full")) << "this host has no /dev/full";
  for (const FailureRun& run : Runs()) {
    SCOPED_TRACE(run.what);
    TempDir dir;
    run.lay(dir);
    const std::string listBefore = ReadFile(dir / "UPLOADS.LST");

    const RunResult result = RunIn(dir.path());

    EXPECT_EQ(result.exitStatus, run.code) << result.output;
    EXPECT_EQ(Occurrences(result.output, run.message), 1u) << "one report: " << result.output;
    EXPECT_EQ(ReadFile(dir / "UPLOADS.LST"), listBefore) << "the list is only read";
    switch (run.save) {
      case SaveAfter::kAbsent:
        EXPECT_FALSE(FileExists(dir / "DIR.SAV"));
        EXPECT_FALSE(FileExists(dir / "dir.sav"));
        break;
      case SaveAfter::kUnchanged:
        EXPECT_FALSE(fs::is_symlink(dir / "DIR.SAV"));
        EXPECT_EQ(ReadFile(dir / "DIR.SAV"), kOldSave);
        break;
      case SaveAfter::kDevice:
        EXPECT_TRUE(fs::is_symlink(dir / "DIR.SAV"));
        EXPECT_EQ(fs::read_symlink(dir / "DIR.SAV"), "/dev/full");
        break;
    }
  }
}

}  // namespace
}  // namespace bw::e2e
