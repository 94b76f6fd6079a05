// The Windows program started without standard handles (by a service or a
// scheduler that gives it none): every write to them goes nowhere, as to NUL,
// and the run is the same as with them: its status and DIR.SAV.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"

namespace bw::e2e {
namespace {

namespace fs = std::filesystem;

std::string Example(const std::string& name) { return ReadFile(SourcePath() + "/examples/" + name); }

// How the program is started without its handles.
enum class Without {
  kNull,       // STARTF_USESTDHANDLES with NULL handles
  kInvalid,    // STARTF_USESTDHANDLES with INVALID_HANDLE_VALUE
  kNoConsole,  // no handles given, and no console to take them from
};

// Runs the program in `directory` as `without` says; its exit status, or -1.
int RunWithout(const std::string& directory, Without without) {
  const std::wstring program = fs::absolute(fs::path(ProgramPath())).wstring();
  const std::wstring workingDirectory = fs::absolute(fs::path(directory)).wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  DWORD flags = 0;
  if (without == Without::kNoConsole) {
    flags = DETACHED_PROCESS;
  } else {
    const HANDLE none = without == Without::kNull ? nullptr : INVALID_HANDLE_VALUE;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = none;
    startup.hStdOutput = none;
    startup.hStdError = none;
  }
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + program + L"\"";
  int status = -1;
  if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                       workingDirectory.c_str(), &startup, &process)) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  return status;
}

TEST(WindowsWithoutHandles, TheRunIsTheSameAsWithThem) {
  struct Case {
    const char* what;
    Without without;
  };
  for (const Case& c : {Case{"NULL handles", Without::kNull}, Case{"INVALID_HANDLE_VALUE", Without::kInvalid},
                        Case{"no console", Without::kNoConsole}}) {
    SCOPED_TRACE(c.what);
    TempDir good;
    WriteFile(good / "BRNDL.CFG", Example("BRNDL.CFG"));
    WriteFile(good / "UPLOADS.LST", Example("UPLOADS.LST"));
    EXPECT_EQ(RunWithout(good.path(), c.without), 0);
    EXPECT_EQ(ReadFile(good / "DIR.SAV"), Example("DIR.SAV.expected"));
    // A failure ends with its code as ever; DIR.SAV is left as it was.
    TempDir failing;
    WriteFile(failing / "BRNDL.CFG", "NOLIST.LST\r\n32\r\nU\r\n");
    WriteFile(failing / "DIR.SAV", "an older DIR.SAV\r\n");
    EXPECT_EQ(RunWithout(failing.path(), c.without), 53);
    EXPECT_EQ(ReadFile(failing / "DIR.SAV"), "an older DIR.SAV\r\n");
  }
}

}  // namespace
}  // namespace bw::e2e
