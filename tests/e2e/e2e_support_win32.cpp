// The end-to-end helpers for a Windows build: the program is started with
// CreateProcessW, its standard input from NUL and its output into a file.
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "e2e/e2e_support.h"

namespace bw::e2e {

namespace fs = std::filesystem;

TempDir::TempDir() {
  const fs::path base = fs::temp_directory_path();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const fs::path candidate = base / ("brindlewheat-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                       std::to_string(::GetTickCount()) + "-" + std::to_string(attempt));
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no temporary directory could be made");
}

namespace {

// A handle the child inherits.
HANDLE Inheritable(const wchar_t* path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace

RunResult RunIn(const std::string& directory, const RunOptions& options) {
  RunResult result;
  // A new process starts here as a whole, with no moment in between for the
  // child to run code of the test's own: as if that code had said no.
  if (options.inChild) {
    result.exitStatus = 126;
    return result;
  }
  TempDir capture;
  const fs::path outputPath = fs::path(capture.path()) / "stdout";
  const fs::path errorPath = fs::path(capture.path()) / "stderr";
  // A name from the build (a Unix-style one under wine) is made full while the
  // test's own current directory still gives its drive.
  const std::wstring program =
      fs::absolute(fs::path(options.program.empty() ? ProgramPath() : options.program)).wstring();
  const std::wstring workingDirectory = fs::absolute(fs::path(directory)).wstring();
  HANDLE input = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE output = Inheritable(outputPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE errors = Inheritable(errorPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE || errors == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot redirect the program's standard handles");
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + program + L"\"";
  // The tests' arguments are plain words: no quote or blank to escape.
  for (const std::string& argument : options.arguments) commandLine += L" " + fs::path(argument).wstring();
  if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       workingDirectory.c_str(), &startup, &process)) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    if (::GetExitCodeProcess(process.hProcess, &status)) result.exitStatus = static_cast<int>(status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::CloseHandle(input);
  ::CloseHandle(output);
  ::CloseHandle(errors);
  result.output = ReadFile(outputPath.string());
  result.errors = ReadFile(errorPath.string());
  return result;
}

}  // namespace bw::e2e
