// How the paths a settings file may name land on the host, with the working
// directory /home/sysop/bbs: the canonical form, the host file opened or
// created, and the RunError code. The run happens in a child process shut in
// a directory of its own (chroot), so that the absolute paths of the table are
// the ones a host would see.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/run_error.h"
#include "files/file_system.h"
#include "textfile/canonical_path.h"
#include "textfile/text_files.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

enum class Mode { kRead, kCreate };

struct Row {
  std::string path;
  Mode mode;
  std::string canonical;  // empty when the canonical form already fails
  std::string host;       // the host file read or created; empty when none is
  int code;               // the RunError code, 0 for none
};

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::vector<Row> Rows() {
  const std::string here = "C:\\HOME\\SYSOP\\BBS\\";
  std::vector<Row> rows = {
      {"UPLOADS.LST", Mode::kRead, here + "UPLOADS.LST", "/home/sysop/bbs/uploads.lst", 0},
      {"uploads.lst", Mode::kRead, here + "UPLOADS.LST", "/home/sysop/bbs/uploads.lst", 0},
      {"BRNDL.CFG", Mode::kRead, here + "BRNDL.CFG", "/home/sysop/bbs/BRNDL.CFG", 0},
      {".\\DIR1", Mode::kRead, here + "DIR1", "/home/sysop/bbs/dir1", 0},
      {"C:DIR1", Mode::kRead, here + "DIR1", "/home/sysop/bbs/dir1", 0},
      {"..\\dirs\\dir1", Mode::kRead, "C:\\HOME\\SYSOP\\DIRS\\DIR1", "/home/sysop/dirs/Dir1", 0},
      {"/srv/bbs/dir1", Mode::kRead, "C:/SRV/BBS/DIR1", "/srv/bbs/dir1", 0},
      {"C:\\PCB\\DIR1", Mode::kRead, "C:\\PCB\\DIR1", "/pcb/DIR1", 0},
      {"CONS", Mode::kRead, here + "CONS", "/home/sysop/bbs/cons", 0},
      {"MISSING.LST", Mode::kRead, here + "MISSING.LST", "", 53},
      {"NODIR\\UPLOADS.LST", Mode::kRead, here + "NODIR\\UPLOADS.LST", "", 76},
      {"..\\dirs", Mode::kRead, "C:\\HOME\\SYSOP\\DIRS", "", 75},
      {"D:\\X", Mode::kRead, "D:\\X", "", 68},
      {"D:X", Mode::kRead, "", "", 68},
      {"..\\..\\..\\..", Mode::kRead, "", "", 64},
      {Repeated("ABCDEFGH\\", 22) + "AB", Mode::kRead, "", "", 64},  // 200 bytes
      {"A\\\\B", Mode::kRead, "", "", 64},
      {"DIR\\", Mode::kRead, "", "", 64},
      // A file that has to be made gets its canonical name.
      {"dir.sav", Mode::kCreate, here + "DIR.SAV", "/home/sysop/bbs/DIR.SAV", 0},
      {"..\\dirs\\new.txt", Mode::kCreate, "C:\\HOME\\SYSOP\\DIRS\\NEW.TXT", "/home/sysop/dirs/NEW.TXT", 0},
      {"D:\\X", Mode::kCreate, "D:\\X", "", 68},
  };
  // The device prefixes name no device here: a colon anywhere but after a
  // drive letter is a bad file name.
  for (const char* device :
       {"KYBD:", "SCRN:", "CONS:", "COM1:", "COM2:", "LPT1:", "LPT2:", "LPT3:", "PIPE:", "cons:", "LPT1:REPORT.TXT"}) {
    rows.push_back({device, Mode::kRead, "", "", 64});
  }
  return rows;
}

// The host's files, each holding its own path, and its directories.
const char* const kLayout[] = {
    "/home/sysop/bbs/uploads.lst",
    "/home/sysop/bbs/BRNDL.CFG",
    "/home/sysop/bbs/dir1",
    "/home/sysop/bbs/cons",
    "/home/sysop/dirs/Dir1",
    "/srv/bbs/dir1",
    "/pcb/DIR1",
};

std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  if (DIR* stream = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(stream)) names.insert(entry->d_name);
    ::closedir(stream);
  }
  return names;
}

// One row's outcome as the child saw it: canonical form, host file, code.
std::string Outcome(const Row& row, platform::FileSystem& host) {
  std::string canonical;
  std::string hostFile;
  int code = 0;
  try {
    canonical = CanonicalForm(row.path, host);
    TextFiles files(host);
    if (row.mode == Mode::kRead) {
      files.OpenForReading(row.path, 1);
      files.ReadLine(1, hostFile);
      files.Close(1);
    } else {
      // The new entries of the directories the table names.
      const std::vector<std::string> directories = {"/home/sysop/bbs", "/home/sysop/dirs"};
      std::vector<std::set<std::string>> before;
      for (const std::string& directory : directories) before.push_back(Names(directory));
      files.OpenForWriting(row.path, 1);
      files.Close(1);
      for (std::size_t i = 0; i < directories.size(); ++i) {
        for (const std::string& name : Names(directories[i])) {
          if (before[i].count(name) == 0) hostFile += directories[i] + "/" + name;
        }
      }
    }
  } catch (const RunError& error) {
    code = CodeNumber(error.code);
  }
  return canonical + "\t" + hostFile + "\t" + std::to_string(code);
}

std::string Expected(const Row& row) { return row.canonical + "\t" + row.host + "\t" + std::to_string(row.code); }

// Shuts this process in `root`: as root directly, otherwise in a user
// namespace of its own, where chroot is allowed.
bool ShutIn(const std::string& root) {
  if (::chroot(root.c_str()) == 0) return true;
  return ::unshare(CLONE_NEWUSER) == 0 && ::chroot(root.c_str()) == 0;
}

TEST(HostPathTableTest, PathsOfTheSettingsLandOnTheseHostFiles) {
  std::string pattern = (fs::temp_directory_path() / "bwrootXXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  for (const char* file : kLayout) {
    const fs::path path = root / (file + 1);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file;
  }

  const std::vector<Row> rows = Rows();
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    std::string report;
    if (!ShutIn(root.string()) || ::chdir("/home/sysop/bbs") != 0) {
      report = "cannot chroot\n";
    } else {
      auto host = platform::MakeHostFileSystem();
      for (const Row& row : rows) report += Outcome(row, *host) + "\n";
    }
    const char* at = report.data();
    std::size_t left = report.size();
    while (left > 0) {
      const ssize_t written = ::write(channel[1], at, left);
      if (written <= 0) ::_exit(1);
      at += written;
      left -= static_cast<std::size_t>(written);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
  ::close(channel[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
  if (report == "cannot chroot\n") GTEST_SKIP() << "neither root nor a user namespace may chroot here";

  std::istringstream lines(report);
  for (const Row& row : rows) {
    std::string outcome;
    ASSERT_TRUE(std::getline(lines, outcome)) << "no outcome for " << row.path;
    EXPECT_EQ(outcome, Expected(row)) << (row.mode == Mode::kRead ? "reading " : "creating ") << row.path
                                      << "  (canonical form, host file, code)";
  }
}

}  // namespace
}  // namespace bw
