// Two runs in one directory at once: the first holds DIR.SAV from its opening
// to its end, so a second one started meanwhile (by hand, or by the next cron
// slot while a slow list keeps the first going) is refused at its opening of
// DIR.SAV and changes nothing, and the first one's DIR.SAV is what it alone
// would have written. The first run's list is a named pipe that the test
// feeds, so the first run waits in the middle of its list for as long as the
// test likes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/report_lines.h"

namespace bw::e2e {
namespace {

const std::string kLead = "brindlewheat: ";
const std::string kFilesLine = std::string(31, ' ') + "Files: 14 files in this archive";
const std::string kSettings = "UPLOADS.LST\r\n32\r\nF\r\n";
constexpr std::chrono::seconds kBound{60};

// `count` entry lines of 46 bytes with their CR LF, each followed by the
// "Files: " line that the settings leave out when `marked`.
std::vector<std::string> Entries(int first, int count, bool marked) {
  std::vector<std::string> lines;
  for (int i = first; i < first + count; ++i) {
    lines.push_back("ENTRY" + std::to_string(100000 + i) + ".ZIP   202574 02-01-93 An archive");
    if (marked) lines.push_back(kFilesLine);
  }
  return lines;
}

bool WaitUntil(const std::function<bool()>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A run of the program in a directory, started and not waited for: standard
// input from /dev/null, standard output and standard error into files.
class StartedRun {
 public:
  explicit StartedRun(const std::string& directory) {
    const std::string program = ProgramPath();
    const std::string output = capture_ / "stdout";
    const std::string errors = capture_ / "stderr";
    pid_ = ::fork();
    if (pid_ == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~StartedRun() {
    if (pid_ > 0) Kill();
  }
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;

  pid_t pid() const { return pid_; }

  // What the run left once it ended; a run still going at the bound is
  // killed, and its status is then that of SIGKILL.
  RunResult Wait() {
    RunResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
      ::kill(pid_, SIGKILL);
      ended = ::waitpid(pid_, &status, 0);
    }
    if (ended == pid_) result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = 0;
    result.output = ReadFile(capture_ / "stdout");
    result.errors = ReadFile(capture_ / "stderr");
    return result;
  }

  // Ends the run with SIGKILL, which no program can answer.
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  TempDir capture_;
  pid_t pid_ = 0;
};

std::vector<std::string> OwnLines(const std::string& errors) {
  std::vector<std::string> own;
  std::istringstream in(errors);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(kLead)) own.push_back(line);
  }
  return own;
}

// Whether the kernel's table of locks shows an flock on the file at `path`
// for which `wanted(type, process)` holds (type READ or WRITE, the process id
// as the table writes it).
bool TableShowsFlock(const std::string& path,
                     const std::function<bool(const std::string& type, const std::string& process)>& wanted) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  std::istringstream table(ReadFile("/proc/locks"));
  const std::string inode = ":" + std::to_string(status.st_ino);
  for (std::string line; std::getline(table, line);) {
    std::istringstream words(line);
    std::string number, kind, mode, type, process, file;
    words >> number >> kind >> mode >> type >> process >> file;
    if (kind == "FLOCK" && file.ends_with(inode) && wanted(type, process)) return true;
  }
  return false;
}

// Whether the kernel's table of locks shows `pid` holding an flock for
// writing on `path`: where it does, the host can tell who holds DIR.SAV.
// Under wine the sharing mode of a Windows program is wine's own, and the
// table shows none.
bool ShowsFlockWriter(pid_t pid, const std::string& path) {
  return TableShowsFlock(path, [&](const std::string& type, const std::string& process) {
    return type == "WRITE" && process == std::to_string(pid);
  });
}

// A directory whose list is a named pipe, fed by the test: the writer's end
// is opened before any run opens the list (read and write, so that the
// opening does not wait), and a run meets the list's end only when the test
// closes it.
struct PipedList {
  PipedList() {
    WriteFile(dir / "BRNDL.CFG", kSettings);
    EXPECT_EQ(::mkfifo((dir / "UPLOADS.LST").c_str(), 0600), 0);
    writer = ::open((dir / "UPLOADS.LST").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(writer, 0);
  }
  ~PipedList() { End(); }
  PipedList(const PipedList&) = delete;
  PipedList& operator=(const PipedList&) = delete;

  bool Send(const std::string& bytes) const {
    return ::write(writer, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Bytes sent and not yet taken by a run.
  int Unread() const {
    int count = -1;
    return ::ioctl(writer, FIONREAD, &count) == 0 ? count : -1;
  }
  void End() {
    if (writer >= 0) ::close(writer);
    writer = -1;
  }
  // The named pipe gives way to a regular file with `list`, for the runs
  // that come afterwards.
  void Replace(const std::string& list) {
    End();
    ::unlink((dir / "UPLOADS.LST").c_str());
    WriteFile(dir / "UPLOADS.LST", list);
  }

  TempDir dir;
  int writer = -1;
};

// The list of both tests: its first part, which a run takes before it waits
// for the rest, copies 40 entries (1,840 bytes: three blocks of DIR.SAV
// written, the rest still buffered), the rest copies as many and leaves out a
// "Files: " line after each.
struct TwoParts {
  std::string first = Crlf(Entries(0, 40, false));
  std::string rest = Crlf(Entries(40, 40, true));
  // A block goes out when a byte follows it.
  std::size_t firstBlocks = (first.size() - 1) / 512 * 512;
  std::string list = first + rest;
  RunResult alone;
  std::string dirSav;

  // What a run alone, on the list as a regular file, writes and shows.
  TwoParts() {
    TempDir reference;
    WriteFile(reference / "BRNDL.CFG", kSettings);
    WriteFile(reference / "UPLOADS.LST", list);
    alone = RunIn(reference.path());
    dirSav = ReadFile(reference / "DIR.SAV");
  }
};

TEST(TwoRunsInOneDirectory, ASecondRunWhileTheFirstWritesIsRefusedAndChangesNothing) {
  const TwoParts parts;
  ASSERT_EQ(parts.alone.exitStatus, 0) << parts.alone.output;
  ASSERT_EQ(parts.dirSav, Crlf(Entries(0, 80, false))) << "every entry, no Files: line";
  PipedList piped;
  ASSERT_TRUE(piped.Send(parts.first));
  StartedRun first(piped.dir.path());
  // The first run has taken the first part and waits for more, with DIR.SAV
  // open and its first blocks written.
  const std::string written = parts.dirSav.substr(0, parts.firstBlocks);
  ASSERT_TRUE(WaitUntil([&] { return piped.Unread() == 0 && ReadFile(piped.dir / "DIR.SAV") == written; }))
      << "DIR.SAV holds " << ReadFile(piped.dir / "DIR.SAV").size() << " bytes";

  StartedRun secondRun(piped.dir.path());
  const RunResult second = secondRun.Wait();
  EXPECT_EQ(second.exitStatus, 70) << second.output;
  const std::size_t report = second.output.rfind("\r\nPermission denied in module ");
  ASSERT_NE(report, std::string::npos) << second.output;
  const auto reports = testing::ParseReports(std::string_view(second.output).substr(report));
  ASSERT_TRUE(reports.has_value()) << "the report ends the output: " << second.output;
  ASSERT_EQ(reports->size(), 1u);
  EXPECT_EQ(reports->front().offset, "00CB") << "the opening of DIR.SAV";
  const std::vector<std::string> own = OwnLines(second.errors);
  ASSERT_EQ(own.size(), 1u) << second.errors;
  EXPECT_TRUE(own[0].starts_with(kLead + "another run is writing DIR.SAV in this directory")) << own[0];
  EXPECT_NE(own[0].find("wait for it to end, or stop it"), std::string::npos) << own[0];
  const std::string holder = " (process " + std::to_string(first.pid()) + ")";
  if (ShowsFlockWriter(first.pid(), piped.dir / "DIR.SAV")) {
    EXPECT_NE(own[0].find(holder), std::string::npos) << "the first run named: " << own[0];
  } else {
    EXPECT_EQ(own[0].find("(process"), std::string::npos) << "no process the host cannot tell: " << own[0];
  }
  EXPECT_EQ(ReadFile(piped.dir / "DIR.SAV"), written) << "neither cut nor written by the second run";

  ASSERT_TRUE(piped.Send(parts.rest));
  piped.End();
  const RunResult done = first.Wait();
  EXPECT_EQ(done.exitStatus, 0) << done.output;
  EXPECT_EQ(ReadFile(piped.dir / "DIR.SAV"), parts.dirSav) << "what the first run alone writes";
  EXPECT_EQ(done.output, parts.alone.output);
  EXPECT_EQ(OwnLines(done.errors), std::vector<std::string>{}) << done.errors;

  // Once the first run has ended, the next one runs as ever.
  piped.Replace(parts.list);
  const RunResult third = RunIn(piped.dir.path());
  EXPECT_EQ(third.exitStatus, 0) << third.output;
  EXPECT_EQ(third.output, parts.alone.output);
  EXPECT_EQ(ReadFile(piped.dir / "DIR.SAV"), parts.dirSav);
  EXPECT_EQ(OwnLines(third.errors), std::vector<std::string>{}) << third.errors;
}

// A run killed with SIGKILL while it holds DIR.SAV has no end of its own to
// give it up; the host does, and the next run goes through.
TEST(TwoRunsInOneDirectory, ARunKilledWhileItWritesLeavesNoHoldBehind) {
  const TwoParts parts;
  ASSERT_EQ(parts.alone.exitStatus, 0) << parts.alone.output;
  PipedList piped;
  ASSERT_TRUE(piped.Send(parts.first));
  StartedRun first(piped.dir.path());
  const std::string written = parts.dirSav.substr(0, parts.firstBlocks);
  ASSERT_TRUE(WaitUntil([&] { return piped.Unread() == 0 && ReadFile(piped.dir / "DIR.SAV") == written; }));
  first.Kill();

  piped.Replace(parts.list);
  const RunResult next = RunIn(piped.dir.path());
  EXPECT_EQ(next.exitStatus, 0) << next.output;
  EXPECT_EQ(next.output, parts.alone.output);
  EXPECT_EQ(ReadFile(piped.dir / "DIR.SAV"), parts.dirSav);
  EXPECT_EQ(OwnLines(next.errors), std::vector<std::string>{}) << next.errors;
}

// A holder of DIR.SAV's lock other than a run: a shell command started in
// the directory in a process group of its own, so that whatever it leaves
// running (a child it handed the lock to) ends with the test.
class Holder {
 public:
  Holder(const std::string& directory, const std::string& command) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      const int null = ::open("/dev/null", O_RDWR);
      if (null < 0 || ::chdir(directory.c_str()) != 0) ::_exit(127);
      for (int standard = 0; standard <= 2; ++standard) ::dup2(null, standard);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ > 0) ::setpgid(pid_, pid_);
  }
  ~Holder() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  pid_t pid() const { return pid_; }
  // Whether the command has ended by itself within the bound, reaped.
  bool Ended() {
    return WaitUntil([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; });
  }

 private:
  pid_t pid_ = 0;
};

// Whether the kernel's table of locks shows an flock on `path`, and whether a
// descriptor's own table shows the flock it holds: where both do, the host
// tells who holds DIR.SAV (both since Linux 4.1).
bool ShowsFlockOn(const std::string& path) {
  return TableShowsFlock(path, [](const std::string&, const std::string&) { return true; });
}

bool DescriptorsShowFlocks() {
  const TempDir probe;
  const int file = ::open((probe / "probe").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const bool locked = file >= 0 && ::flock(file, LOCK_EX) == 0;
  const bool shown =
      locked && ReadFile("/proc/self/fdinfo/" + std::to_string(file)).find(" FLOCK ") != std::string::npos;
  if (file >= 0) ::close(file);
  return shown;
}

bool CommandFound(const std::string& command) {
  RunOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", "command -v " + command};
  const TempDir here;
  return RunIn(here.path(), options).exitStatus == 0;
}

std::string WithProcess(std::string line, pid_t process) {
  const std::size_t at = line.find("{pid}");
  if (at != std::string::npos) line.replace(at, 5, std::to_string(process));
  return line;
}

// Who holds DIR.SAV's lock, and what a run started meanwhile does: refused
// with 70, DIR.SAV as it was, and one line that names the holder as it is
// (the process only while it holds the lock), or, where the lock is the
// run's own (`flock DIR.SAV brindlewheat`), a run as any other.
TEST(LockHolders, TheRefusalNamesWhoHoldsDirSavAndAHandedLockIsTheRunsOwn) {
  if (!DescriptorsShowFlocks()) GTEST_SKIP() << "this kernel shows no descriptor's flock";
  if (!CommandFound("flock")) GTEST_SKIP() << "no flock (util-linux) to hold a lock with";
  const std::string rest = ": wait for it to end, or stop it, then run again; DIR.SAV is left as it was";
  const std::string old = "old\r\n";
  const TwoParts parts;
  ASSERT_EQ(parts.alone.exitStatus, 0) << parts.alone.output;

  struct Case {
    const char* what;
    std::string command;  // run in the directory; it holds the lock within the bound
    bool handsOn;         // the command ends, its child keeps the lock; it wrote the child's id to holder.pid
    bool linked;          // DIR.SAV is a link to other/TARGET.SAV, which the command locks
    std::string line;     // {pid}: the process that holds the lock; {target}: the file DIR.SAV links to
  };
  const Case cases[] = {
      {"flock DIR.SAV sleep", "exec flock DIR.SAV sleep 60", false, false,
       "brindlewheat: flock (process {pid}) holds DIR.SAV in this directory under a lock" + rest},
      {"a reader's lock, flock -s", "exec flock -s DIR.SAV sleep 60", false, false,
       "brindlewheat: flock (process {pid}) holds DIR.SAV in this directory under a lock while it reads it" + rest},
      {"a lock handed to a child by a holder that ended", "exec 9>>DIR.SAV; flock 9; sleep 60 & echo $! >holder.pid",
       true, false, "brindlewheat: sleep (process {pid}) holds DIR.SAV in this directory under a lock" + rest},
      {"DIR.SAV a link into another directory", "exec flock other/TARGET.SAV sleep 60", false, true,
       "brindlewheat: flock (process {pid}) holds {target}, the file DIR.SAV links to, under a lock" + rest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", kSettings);
    WriteFile(dir / "UPLOADS.LST", parts.list);
    std::string locked = dir / "DIR.SAV";
    if (c.linked) {
      std::filesystem::create_directory(dir / "other");
      WriteFile(dir / "other/TARGET.SAV", old);
      std::filesystem::create_symlink("other/TARGET.SAV", dir / "DIR.SAV");
      locked = std::filesystem::canonical(dir / "other/TARGET.SAV").string();
    } else {
      WriteFile(dir / "DIR.SAV", old);
    }
    Holder holder(dir.path(), c.command);
    pid_t holding = holder.pid();
    if (c.handsOn) {
      ASSERT_TRUE(holder.Ended()) << "the shell that took the lock has ended";
      holding = static_cast<pid_t>(std::stol("0" + ReadFile(dir / "holder.pid")));
    }
    ASSERT_TRUE(WaitUntil([&] { return ShowsFlockOn(locked); })) << "the lock is taken";

    const RunResult refused = RunIn(dir.path());
    EXPECT_EQ(refused.exitStatus, 70) << refused.output;
    std::string line = WithProcess(c.line, holding);
    if (const std::size_t at = line.find("{target}"); at != std::string::npos) line.replace(at, 8, locked);
    EXPECT_EQ(OwnLines(refused.errors), std::vector<std::string>{line});
    EXPECT_EQ(ReadFile(locked), old) << "neither cut nor written";
  }

  // The run started by `flock DIR.SAV brindlewheat` holds the lock on the
  // descriptor that flock hands it: it is its own, and the run is as any.
  TempDir own;
  WriteFile(own / "BRNDL.CFG", kSettings);
  WriteFile(own / "UPLOADS.LST", parts.list);
  WriteFile(own / "DIR.SAV", old);
  RunOptions underFlock;
  underFlock.program = "/bin/sh";
  underFlock.arguments = {"-c", "exec flock DIR.SAV \"$0\"", ProgramPath()};
  const RunResult guarded = RunIn(own.path(), underFlock);
  EXPECT_EQ(guarded.exitStatus, 0) << guarded.errors;
  EXPECT_EQ(guarded.output, parts.alone.output);
  EXPECT_EQ(ReadFile(own / "DIR.SAV"), parts.dirSav) << "what a run alone writes";
  EXPECT_EQ(OwnLines(guarded.errors), std::vector<std::string>{}) << guarded.errors;
}

// Another run, and two runs handed the same lock (here by the test, which
// holds it on a descriptor that its children inherit, as flock's child
// would): the lock keeps neither of them out, and the one that comes second
// is refused as by another run, with the first one's process.
TEST(LockHolders, TwoRunsHandedOneLockAreKeptApartAndTheSecondNamesTheFirst) {
  if (!DescriptorsShowFlocks()) GTEST_SKIP() << "this kernel shows no descriptor's flock";
  const TwoParts parts;
  ASSERT_EQ(parts.alone.exitStatus, 0) << parts.alone.output;
  const std::string line =
      "brindlewheat: another run is writing DIR.SAV in this directory (process {pid}): wait for "
      "it to end, or stop it, then run again; DIR.SAV is left as it was";
  for (const bool handed : {false, true}) {
    SCOPED_TRACE(handed ? "both handed the lock" : "neither handed a lock");
    PipedList piped;
    int lock = -1;
    if (handed) {
      lock = ::open((piped.dir / "DIR.SAV").c_str(), O_WRONLY | O_CREAT, 0600);  // inherited by the runs
      ASSERT_GE(lock, 0);
      ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    }
    ASSERT_TRUE(piped.Send(parts.first));
    StartedRun first(piped.dir.path());
    const std::string written = parts.dirSav.substr(0, parts.firstBlocks);
    ASSERT_TRUE(WaitUntil([&] { return piped.Unread() == 0 && ReadFile(piped.dir / "DIR.SAV") == written; }));

    StartedRun secondRun(piped.dir.path());
    const RunResult second = secondRun.Wait();
    EXPECT_EQ(second.exitStatus, 70) << second.output;
    EXPECT_EQ(OwnLines(second.errors), std::vector<std::string>{WithProcess(line, first.pid())});
    EXPECT_EQ(ReadFile(piped.dir / "DIR.SAV"), written) << "neither cut nor written by the second run";

    ASSERT_TRUE(piped.Send(parts.rest));
    piped.End();
    const RunResult done = first.Wait();
    EXPECT_EQ(done.exitStatus, 0) << done.errors;
    EXPECT_EQ(ReadFile(piped.dir / "DIR.SAV"), parts.dirSav);
    if (lock >= 0) ::close(lock);
  }
}

}  // namespace
}  // namespace bw::e2e
