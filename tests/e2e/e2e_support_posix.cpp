// The end-to-end helpers for a POSIX host: a temporary directory by mkdtemp,
// the program started by fork and exec.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "e2e/e2e_support.h"

namespace bw::e2e {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "brindlewheat-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and
  // afterwards holds the directory's real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

RunResult RunIn(const std::string& directory, const RunOptions& options) {
  TempDir capture;
  const std::string outputPath = capture / "stdout";
  const std::string errorPath = capture / "stderr";
  const std::string program = options.program.empty() ? ProgramPath() : options.program;
  // These pointers borrow from `program` and `options.arguments`, which both outlive the exec.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stdio buffers copied from the test process.
    if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Called after the redirection, so the capture files are already open if it switches users.
    if (options.inChild && !options.inChild()) _exit(126);
    // A relative program path is resolved from `directory` here, after the chdir.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  RunResult result;
  int status = 0;
  // A failed fork leaves the status at -1.
  if (child > 0 && waitpid(child, &status, 0) == child) {
    // SIGKILL, signal 9, gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.output = ReadFile(outputPath);
  result.errors = ReadFile(errorPath);
  return result;
}

}  // namespace bw::e2e
