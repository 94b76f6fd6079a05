#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"

namespace bw::e2e {
namespace {

std::string Example(const std::string& name) { return ReadFile(SourcePath() + "/examples/" + name); }

TEST(ExampleRun, WritesTheExpectedDirSavByteForByte) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", Example("BRNDL.CFG"));
  WriteFile(dir / "UPLOADS.LST", Example("UPLOADS.LST"));
  const RunResult result = RunIn(dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(ReadFile(dir / "DIR.SAV"), Example("DIR.SAV.expected"));
  EXPECT_EQ(ReadFile(dir / "UPLOADS.LST"), Example("UPLOADS.LST")) << "the list is only read";
}

// Host names are found regardless of letter case, and the working directory is
// taken as the host gives it: long, lower-case and deeper than 128 bytes.
TEST(ExampleRun, WorksInALongLowerCaseDirectoryWithLowerCaseNames) {
  TempDir top;
  std::string deep = top.path();
  for (int i = 0; i < 6; ++i) deep += "/a-rather-long-directory-name-" + std::to_string(i);
  std::filesystem::create_directories(deep);
  ASSERT_GT(deep.size(), 128u);
  WriteFile(deep + "/brndl.cfg", Example("BRNDL.CFG"));
  WriteFile(deep + "/uploads.lst", Example("UPLOADS.LST"));
  const RunResult result = RunIn(deep);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(ReadFile(deep + "/DIR.SAV"), Example("DIR.SAV.expected")) << "a created file gets its canonical name";
}

}  // namespace
}  // namespace bw::e2e
