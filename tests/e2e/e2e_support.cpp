#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bw::e2e {

namespace fs = std::filesystem;

// The build bakes both paths in; the environment may point elsewhere, for
// instance at an installed program.
std::string ProgramPath() {
  if (const char* path = std::getenv("BRINDLEWHEAT_BIN")) return path;
  return BRINDLEWHEAT_BUILT_PROGRAM;
}

std::string SourcePath() {
  if (const char* path = std::getenv("BRINDLEWHEAT_SOURCE")) return path;
  return BRINDLEWHEAT_SOURCE_TREE;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "brindlewheat-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

RunResult RunIn(const std::string& directory, const RunOptions& options) {
  TempDir capture;
  const std::string outputPath = capture / "stdout";
  const std::string program = options.program.empty() ? ProgramPath() : options.program;
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    if (options.inChild && !options.inChild()) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  RunResult result;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.output = ReadFile(outputPath);
  return result;
}

}  // namespace bw::e2e
