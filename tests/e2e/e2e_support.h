#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bw::e2e {

/// The built program, from BRINDLEWHEAT_BIN.
std::string ProgramPath();
/// The source tree, from BRINDLEWHEAT_SOURCE.
std::string SourcePath();
/// Whether the program under test is the Windows build, run under wine
/// (BRINDLEWHEAT_PROGRAM_HOST=windows, which tools/run-windows-tests sets):
/// its lines for people name Windows' tools.
bool ProgramIsForWindows();

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// `name` inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// The lines, each ended by CR LF, as a list or BRNDL.CFG holds them.
std::string Crlf(const std::vector<std::string>& lines);
/// A list of 3,000 entries, 429 of them followed by an "Uploaded by: " line of
/// 53 bytes at column 32: the screen's text of its run, about 700 KB, fills
/// standard output's 64 KB buffer ten times over, so a byte that went out too
/// early, or a limit on the output, shows.
std::string LongUploadList();

/// Writes `content` to `path`, replacing it.
void WriteFile(const std::string& path, const std::string& content);
/// The whole content of `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

/// What one run of the program left.
struct RunResult {
  int exitStatus = -1;  ///< the exit status, or 128 + signal when killed
  std::string output;   ///< everything written to standard output
  std::string errors;   ///< everything written to standard error
};

/// What to run and how, besides the directory.
struct RunOptions {
  std::string program;  ///< the program to run; empty for ProgramPath()
  /// The arguments after the program's name.
  std::vector<std::string> arguments;
  /// Called in the child just before the program starts; false ends the
  /// child with status 126 (for instance when it cannot switch users).
  std::function<bool()> inChild;
};

/// Runs the program in `directory`, standard input from /dev/null and standard
/// output and standard error each into a file, and waits for it.
RunResult RunIn(const std::string& directory, const RunOptions& options = {});

}  // namespace bw::e2e
