// Runs of the Windows program with the list named by drive letters: the drive
// and its current directory are the system's own, a drive that does not exist
// is "Device unavailable", and a list that is DIR.SAV under another spelling
// is never written.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/report_lines.h"

namespace bw::e2e {
namespace {

namespace fs = std::filesystem;

std::string Settings(const std::string& listPath) { return listPath + "\r\n32\r\nu\r\n"; }

std::string Example(const std::string& name) { return ReadFile(SourcePath() + "/examples/" + name); }

// A letter that names no drive of this system.
char MissingDrive() {
  const DWORD drives = ::GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if ((drives >> (letter - 'A') & 1u) == 0) return letter;
  }
  return 0;
}

// The full name of `directory` as typed in a settings file: drive letter,
// backslashes and the short 8.3 name of each directory, which is all that a
// typed path can name.
std::string TypedFull(const std::string& directory) {
  const std::wstring full = fs::absolute(fs::path(directory)).wstring();
  wchar_t shortName[MAX_PATH];
  const DWORD length = ::GetShortPathNameW(full.c_str(), shortName, MAX_PATH);
  std::string typed = length > 0 && length < MAX_PATH ? fs::path(shortName).string() : fs::path(full).string();
  for (char& byte : typed) {
    if (byte == '/') byte = '\\';
  }
  return typed;
}

const std::string kOldSave = "an older DIR.SAV\r\nthat must stay as it is\r\n";

struct ListRun {
  const char* what;
  std::string listPath;  // as BRNDL.CFG names it; "<dir>" is the run's directory, "<drive>" its drive letter
  int code;              // 0: a normal run with the expected DIR.SAV
  const char* message;
};

std::string Expand(std::string path, const std::string& directory) {
  const std::string full = TypedFull(directory);
  for (const auto& [mark, text] :
       {std::pair<std::string, std::string>{"<dir>", full}, {"<drive>", full.substr(0, 1)}}) {
    if (std::size_t at = path.find(mark); at != std::string::npos) path.replace(at, mark.size(), text);
  }
  return path;
}

TEST(WindowsListRun, DriveLetterPathsReachTheListOrFailWithTheirCode) {
  const char missing = MissingDrive();
  ASSERT_NE(missing, 0) << "every letter from Q to Y is a drive";
  const std::string drive(1, missing);
  const std::vector<ListRun> runs = {
      {"the list in the current directory", "UPLOADS.LST", 0, ""},
      {"the list in lower case", "uploads.lst", 0, ""},
      {"the full name with its drive letter", "<dir>\\UPLOADS.LST", 0, ""},
      {"relative on the current drive", "<dir>\\SUB\\..\\UPLOADS.LST", 0, ""},
      {"a drive letter and a relative name", "<drive>:UPLOADS.LST", 0, ""},
      {"a drive that does not exist", drive + ":UPLOADS.LST", 68, "Device unavailable"},
      {"a drive that does not exist, from its root", drive + ":\\UPLOADS.LST", 68, "Device unavailable"},
      {"a directory that does not exist", "NODIR\\UPLOADS.LST", 76, "Path not found"},
      {"a list that does not exist", "NOLIST.LST", 53, "File not found"},
      {"the list named dir.sav", "dir.sav", 55, "File already open"},
      {"DIR.SAV by its full name with slashes", "<dir>/DIR.SAV", 55, "File already open"},
  };
  for (const ListRun& run : runs) {
    TempDir dir;
    const std::string listPath = Expand(run.listPath, dir.path());
    SCOPED_TRACE(::testing::Message() << run.what << ": " << listPath);
    fs::create_directory(fs::path(dir.path()) / "SUB");
    WriteFile(dir / "BRNDL.CFG", Settings(listPath));
    WriteFile(dir / "UPLOADS.LST", Example("UPLOADS.LST"));
    const bool listIsSave = run.code == 55;
    WriteFile(dir / "DIR.SAV", listIsSave ? Example("UPLOADS.LST") : kOldSave);

    const RunResult result = RunIn(dir.path());

    EXPECT_EQ(result.exitStatus, run.code) << result.output;
    EXPECT_EQ(ReadFile(dir / "UPLOADS.LST"), Example("UPLOADS.LST")) << "the list is only read";
    if (run.code == 0) {
      EXPECT_EQ(ReadFile(dir / "DIR.SAV"), Example("DIR.SAV.expected"));
      continue;
    }
    // The frame of the status screen comes first; the report ends the output.
    const std::size_t at = result.output.rfind("\r\n" + std::string(run.message) + " in module ");
    ASSERT_NE(at, std::string::npos) << result.output;
    const auto reports = bw::testing::ParseReports(std::string_view(result.output).substr(at));
    ASSERT_TRUE(reports.has_value()) << "one report line at the end: " << result.output;
    EXPECT_EQ(reports->size(), 1u) << result.output;
    EXPECT_EQ(ReadFile(dir / "DIR.SAV"), listIsSave ? Example("UPLOADS.LST") : kOldSave) << "nothing changed";
  }
}

TEST(WindowsListRun, AMissingSettingsFileIsFileNotFound) {
  TempDir dir;
  WriteFile(dir / "UPLOADS.LST", Example("UPLOADS.LST"));
  const RunResult result = RunIn(dir.path());
  EXPECT_EQ(result.exitStatus, 53);
  const auto reports = bw::testing::ParseReports(result.output);
  ASSERT_TRUE(reports.has_value()) << "nothing but the report: " << result.output;
  ASSERT_EQ(reports->size(), 1u);
  EXPECT_EQ(reports->front().message, "File not found");
  EXPECT_FALSE(FileExists(dir / "DIR.SAV"));
}

}  // namespace
}  // namespace bw::e2e
