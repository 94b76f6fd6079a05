#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/ending_signals.h"
#include "e2e/process_state.h"
#include "support/report_lines.h"

namespace bw::e2e {
namespace {

const std::string kIndent31(31, ' ');
const std::string kFilesLine = kIndent31 + "Files: 14 files in this archive";

std::string Settings(const std::string& listPath, const std::string& column, const std::string& action = "F") {
  return listPath + "\r\n" + column + "\r\n" + action + "\r\n";
}

// `count` entry lines of 40 bytes or more, none of them indented, numbered from `first`.
std::vector<std::string> Entries(int count, int first = 0) {
  std::vector<std::string> lines;
  for (int i = first; i < first + count; ++i)
    lines.push_back("ENTRY" + std::to_string(100000 + i) + ".ZIP   202574 02-01-93 An archive");
  return lines;
}

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// What follows the last report of `message` in the output, from its CR LF on.
std::string FromLastReport(const std::string& output, const std::string& message) {
  const std::size_t at = output.rfind("\r\n" + message + " in module ");
  return at == std::string::npos ? std::string() : output.substr(at);
}

// The messages of the report lines that `text` consists of, or a note of what
// it holds instead.
std::vector<std::string> Messages(const std::string& text) {
  const auto lines = testing::ParseReports(text);
  if (!lines) return {"not report lines: " + text};
  std::vector<std::string> messages;
  for (const auto& line : *lines) messages.push_back(line.message);
  return messages;
}

// The report lines at the end of `output`, from the last one of `message` on.
std::vector<testing::ReportLine> ReportsFrom(const std::string& output, const std::string& message) {
  return testing::ParseReports(FromLastReport(output, message)).value_or(std::vector<testing::ReportLine>{});
}

struct Exit {
  bool exited = false;  ///< ended by exit, not killed by a signal
  int status = -1;      ///< the exit status, or the signal that killed it
};

Exit Wait(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return {};
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WTERMSIG(status)};
}

// Waits for `child` to end, at most `bound`; a child still running then is
// killed, so that a run that ignores its signal fails the test instead of
// hanging it.
std::optional<Exit> WaitAtMost(pid_t child, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) ? Exit{true, WEXITSTATUS(status)} : Exit{false, WTERMSIG(status)};
    if (ended < 0) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return std::nullopt;
}

// Waits, at most `bound`, until `holds` is true.
bool WaitUntil(const std::function<bool()>& holds, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Bytes written into the pipe end `descriptor` and not read yet.
int Unread(int descriptor) {
  int count = -1;
  return ioctl(descriptor, FIONREAD, &count) == 0 ? count : -1;
}

constexpr std::chrono::seconds kBound{30};

// Starts the program in `directory` with standard input from /dev/null and
// standard output on `output`.
pid_t Start(const std::string& directory, int output) {
  const std::string program = ProgramPath();
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(output, 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// Every failure that can be made to happen on this host, with standard output
// in a file: one report line at the very end, naming the module's call that
// failed by its offset, the code as exit status, and DIR.SAV as the failure
// left it.
TEST(FatalEnd, EachFailureReportsItselfOnceWithItsCode) {
  struct Case {
    const char* name;
    std::optional<std::string> settings;
    std::string message;
    std::string offset;
    int code;
    bool beforeFrame;  // nothing is drawn before the report
    std::optional<std::string> dirSav;
    std::function<void(const TempDir&)> prepare;
  };
  const std::string list = Crlf(Entries(20)) + Crlf({kFilesLine, "LAST.ZIP"});
  const std::string copied = Crlf(Entries(20));
  const auto dirSavIsDevFull = [](const TempDir& dir) {
    ASSERT_EQ(symlink("/dev/full", (dir / "DIR.SAV").c_str()), 0);
  };
  const Case cases[] = {
      {"settings file missing", std::nullopt, "File not found", "0031", 53, true, std::nullopt, nullptr},
      {"settings end early", "UPLOADS.LST\r\n32\r\n", "Input past end of file", "0071", 62, true, std::nullopt,
       nullptr},
      {"marker column 0", Settings("UPLOADS.LST", "0"), "Illegal function call", "0168", 5, false, copied, nullptr},
      {"marker column 40000", Settings("UPLOADS.LST", "40000"), "Overflow", "0151", 6, false, copied, nullptr},
      {"marker column 1E39", Settings("UPLOADS.LST", "1E39"), "Overflow", "005C", 6, true, std::nullopt, nullptr},
      {"marker column 1.5%", Settings("UPLOADS.LST", "1.5%"), "Type mismatch", "005C", 13, true, std::nullopt, nullptr},
      {"list missing", Settings("NOSUCH.LST", "32"), "File not found", "00B6", 53, false, std::nullopt, nullptr},
      {"list path empty", Settings("", "32"), "Bad file name or number", "00B6", 52, false, std::nullopt, nullptr},
      {"list name not valid", Settings("A+B.LST", "32"), "Bad file name", "00B6", 64, false, std::nullopt, nullptr},
      {"list in a missing directory", Settings("NODIR\\UPLOADS.LST", "32"), "Path not found", "00B6", 76, false,
       std::nullopt, nullptr},
      {"list is DIR.SAV", Settings("dir.sav", "32"), "File already open", "00CB", 55, false, "OLD\r\n",
       [](const TempDir& dir) { WriteFile(dir / "DIR.SAV", "OLD\r\n"); }},
      {"list on a drive that is not there", Settings("D:\\X", "32"), "Device unavailable", "00B6", 68, false,
       std::nullopt, nullptr},
      {"a line longer than 32,766 bytes", Settings("LONG.LST", "32"), "Illegal function call", "0102", 5, false,
       "BEFORE.ZIP\r\n",
       [](const TempDir& dir) {
         WriteFile(dir / "LONG.LST", Crlf({"BEFORE.ZIP", std::string(40000, 'L')}));
       }},
      {"DIR.SAV on a full disk", Settings("UPLOADS.LST", "32"), "Disk full", "01FE", 61, false, std::nullopt,
       dirSavIsDevFull},
      {"DIR.SAV on a full disk, filled only as it closes", Settings("SHORT.LST", "32"), "Disk full", "0232", 61, false,
       std::nullopt,
       [&](const TempDir& dir) {
         WriteFile(dir / "SHORT.LST", Crlf({"ONE.ZIP"}));
         dirSavIsDevFull(dir);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.settings) WriteFile(dir / "BRNDL.CFG", *c.settings);
    WriteFile(dir / "UPLOADS.LST", list);
    if (c.prepare) c.prepare(dir);
    const RunResult result = RunIn(dir.path());
    EXPECT_EQ(result.exitStatus, c.code);
    const std::string report = FromLastReport(result.output, c.message);
    EXPECT_EQ(Messages(report), std::vector<std::string>{c.message}) << result.output;
    const auto lines = ReportsFrom(result.output, c.message);
    EXPECT_EQ(lines.size() == 1 ? lines[0].offset : "no single report", c.offset) << "the call that failed";
    if (c.beforeFrame) {
      EXPECT_EQ(report, result.output) << "nothing but the report";
    }
    EXPECT_EQ(Count(result.output, " in module "), 1u) << result.output;
    EXPECT_EQ(Count(result.output, "Hit any key"), 0u) << "no prompt with standard input redirected";
    if (c.prepare == nullptr) {
      EXPECT_EQ(FileExists(dir / "DIR.SAV"), c.dirSav.has_value());
    }
    if (c.dirSav) {
      EXPECT_EQ(ReadFile(dir / "DIR.SAV"), *c.dirSav);
    }
    EXPECT_EQ(ReadFile(dir / "UPLOADS.LST"), list) << "the list is only read";
  }
}

// DIR.SAV on a full disk and a marker column of 0: the marker test fails
// first with lines still buffered, and their writing at the close fails next.
// Two reports at the first one's location, and nothing after them.
TEST(FatalEnd, FailureWhileClosingGivesASecondReportAtTheSameLocation) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST", "0"));
  WriteFile(dir / "UPLOADS.LST", Crlf({"ONE.ZIP", "TWO.ZIP", kFilesLine, "THREE.ZIP"}));
  ASSERT_EQ(symlink("/dev/full", (dir / "DIR.SAV").c_str()), 0);
  const RunResult result = RunIn(dir.path());
  EXPECT_EQ(result.exitStatus, 61);
  const std::string reports = FromLastReport(result.output, "Illegal function call");
  EXPECT_EQ(Messages(reports), (std::vector<std::string>{"Illegal function call", "Disk full"})) << result.output;
  EXPECT_EQ(Count(result.output, " in module "), 2u) << result.output;
  const auto lines = ReportsFrom(result.output, "Illegal function call");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].segment + ":" + lines[0].offset, lines[1].segment + ":" + lines[1].offset);
}

// The offset tells the module's calls apart and does not change between runs:
// the column conversion of the "Files: " test is another call than that of
// the "Uploaded by: " test.
TEST(FatalEnd, OffsetIsFixedPerCall) {
  const auto columnFailureOffset = [](const std::string& action) {
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST", "0", action));
    WriteFile(dir / "UPLOADS.LST", Crlf({kFilesLine}));
    const RunResult result = RunIn(dir.path());
    EXPECT_EQ(result.exitStatus, 5) << result.output;
    const auto lines = ReportsFrom(result.output, "Illegal function call");
    return lines.size() == 1 ? lines[0].offset : std::string("no single report: ") + result.output;
  };
  const std::string files = columnFailureOffset("F");
  ASSERT_EQ(files.size(), 4u) << files;
  EXPECT_EQ(columnFailureOffset("F"), files);
  const std::string uploaded = columnFailureOffset("U");
  ASSERT_EQ(uploaded.size(), 4u) << uploaded;
  EXPECT_NE(uploaded, files);
}

TEST(NormalEnd, WritesNothingAfterTheSummary) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", ReadFile(SourcePath() + "/examples/BRNDL.CFG"));
  WriteFile(dir / "UPLOADS.LST", ReadFile(SourcePath() + "/examples/UPLOADS.LST"));
  const RunResult result = RunIn(dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with(" 35  lines read and  8  lines deleted.\r\n")) << result.output;
  EXPECT_EQ(Count(result.output, " in module "), 0u);
  EXPECT_EQ(Count(result.output, "Hit any key"), 0u);
}

// A reader that goes away early (`brindlewheat | head -c 1`) does not end the
// run: the writes to the closed pipe fail unnoticed and DIR.SAV is written whole.
TEST(NormalEnd, ClosedPipeOnStandardOutputDoesNotStopTheRun) {
  TempDir dir;
  const std::string list = Crlf(Entries(20000));
  WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST", "32"));
  WriteFile(dir / "UPLOADS.LST", list);
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  const pid_t child = Start(dir.path(), pipeEnds[1]);
  close(pipeEnds[1]);
  char first = 0;
  EXPECT_EQ(read(pipeEnds[0], &first, 1), 1);
  close(pipeEnds[0]);
  const Exit exit = Wait(child);
  EXPECT_TRUE(exit.exited) << "killed by signal " << exit.status;
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(ReadFile(dir / "DIR.SAV"), list);
}

// SIGTERM during a run that waits for its list (a named pipe that has not
// ended) ends it between two lines: exit status 143, every file closed as by
// Close, so DIR.SAV holds whole lines only, and no report.
TEST(SignalEnd, TerminationEndsTheRunBetweenLines) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST", "32"));
  ASSERT_EQ(mkfifo((dir / "UPLOADS.LST").c_str(), 0600), 0);
  const std::string output = dir / "stdout";
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  const pid_t child = Start(dir.path(), out);
  close(out);

  // The program opens the list only after its signal handling is in place, so
  // once this opening returns a SIGTERM can no longer kill it outright.
  const int list = open((dir / "UPLOADS.LST").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(list, 0);
  const std::string firstPart = Crlf(Entries(100));
  ASSERT_EQ(write(list, firstPart.data(), firstPart.size()), static_cast<ssize_t>(firstPart.size()));
  ASSERT_EQ(kill(child, SIGTERM), 0);
  // More lines let a run blocked in its read go on to the next line, where it
  // sees the request. They may find the reader gone.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  const std::string secondPart = Crlf(Entries(100, 100));
  [[maybe_unused]] const ssize_t written = write(list, secondPart.data(), secondPart.size());
  // The end of the list comes only after the request, so a run that ignored
  // it would end normally here instead of waiting forever.
  close(list);
  const Exit exit = Wait(child);
  sigaction(SIGPIPE, &before, nullptr);

  EXPECT_TRUE(exit.exited) << "killed by signal " << exit.status;
  EXPECT_EQ(exit.status, 128 + SIGTERM);
  const std::string dirSav = ReadFile(dir / "DIR.SAV");
  EXPECT_TRUE((firstPart + secondPart).starts_with(dirSav)) << "only lines of the list, in order";
  EXPECT_TRUE(dirSav.empty() || dirSav.ends_with("\r\n")) << "whole lines only";
  EXPECT_LT(dirSav.size(), (firstPart + secondPart).size());
  EXPECT_EQ(Count(ReadFile(output), " in module "), 0u);
}

// A list that never ends a line (a device of endless NULs, which are dropped)
// still gives way to SIGTERM: the request is seen at the next block read.
TEST(SignalEnd, TerminationEndsALineThatNeverEnds) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", Settings("/dev/zero", "32"));
  WriteFile(dir / "DIR.SAV", "old\r\n");
  const std::string output = dir / "stdout";
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  const pid_t child = Start(dir.path(), out);
  close(out);
  // The list is opened only after the signal handling is in place; wait for
  // it to be open, so that the SIGTERM cannot kill the program outright.
  const auto holdsTheList = [&] {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd", ignored)) {
      if (std::filesystem::read_symlink(entry.path(), ignored) == "/dev/zero") return true;
    }
    return false;
  };
  for (int tries = 0; tries < 1000 && !holdsTheList(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(holdsTheList());
  ASSERT_EQ(kill(child, SIGTERM), 0);
  // A run that never looks at the request would read for ever: give it ten
  // seconds, then kill it and fail.
  int status = 0;
  pid_t ended = 0;
  for (int tries = 0; tries < 1000 && ended == 0; ++tries) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the run did not end on SIGTERM";
  }
  const Exit exit = WIFEXITED(status) ? Exit{true, WEXITSTATUS(status)} : Exit{false, WTERMSIG(status)};
  EXPECT_TRUE(exit.exited) << "killed by signal " << exit.status;
  EXPECT_EQ(exit.status, 128 + SIGTERM);
  EXPECT_EQ(ReadFile(dir / "DIR.SAV"), "") << "opened and closed with no line written";
}

// A request to terminate (SIGTERM, SIGHUP, or any other signal whose default
// action would end the program) while the run waits in the read of its list (a named
// pipe whose writer pauses and keeps it open) ends that wait: no more of the
// list is needed for it. The status is 128 + the signal, DIR.SAV holds exactly
// the whole lines read before (a line still waiting for its end is not one),
// and there is no report. The time from the signal to the end is printed.
TEST(SignalEnd, ARequestEndsAReadThatWaits) {
  struct Case {
    std::string name;
    int signal;
    std::string unfinishedLine;  // sent after the whole lines, without its end
  };
  std::vector<Case> cases;
  for (const EndingSignal& ending : EndingSignals()) {
    cases.push_back({ending.name + " waiting for the end of a line", ending.number, "HALF.ZIP  1024 A line whose end"});
    cases.push_back({ending.name + " waiting for the next line", ending.number, ""});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST", "32"));
    ASSERT_EQ(mkfifo((dir / "UPLOADS.LST").c_str(), 0600), 0);
    const std::string output = dir / "stdout";
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    const pid_t child = Start(dir.path(), out);
    close(out);
    // The list is opened only after the signal handling is in place.
    const int list = open((dir / "UPLOADS.LST").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(list, 0);
    const std::vector<std::string> lines = {"ONE.ZIP    1024 02-01-93 The first archive of the list", kFilesLine,
                                            "TWO.ZIP    2048 02-01-93 The second archive of the list"};
    const std::string sent = Crlf(lines) + c.unfinishedLine;
    ASSERT_EQ(write(list, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    // Everything sent has been taken, and the run sleeps: with its settings
    // in a regular file and its output in one, its only sleep is the wait
    // for more of the list, so every line sent has been handled.
    const auto sleeping = [&] { return ProcessState(child) == "S"; };
    EXPECT_TRUE(WaitUntil([&] { return Unread(list) == 0 && sleeping(); }, kBound));
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(child, c.signal), 0);
    const std::optional<Exit> exit = WaitAtMost(child, kBound);
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - signalled);
    close(list);
    ASSERT_TRUE(exit) << "the run did not end while its list stayed open";
    std::printf("[ measured ] %s: %lld us from the signal to the end\n", c.name.c_str(),
                static_cast<long long>(took.count()));
    EXPECT_TRUE(exit->exited) << "killed by signal " << exit->status;
    EXPECT_EQ(exit->status, 128 + c.signal);
    EXPECT_EQ(ReadFile(dir / "DIR.SAV"), Crlf({lines[0], lines[2]}));
    EXPECT_EQ(ReadFile(output).find(" in module "), std::string::npos) << "no report";
    EXPECT_EQ(ReadFile(output).find("lines read and"), std::string::npos) << "no summary";
  }
}

// A list that is a named pipe nobody has opened for writing yet: the opening
// waits, and a request to terminate ends that wait too.
TEST(SignalEnd, ARequestEndsAnOpeningThatWaitsForAWriter) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST", "32"));
  ASSERT_EQ(mkfifo((dir / "UPLOADS.LST").c_str(), 0600), 0);
  const std::string output = dir / "stdout";
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  const pid_t child = Start(dir.path(), out);
  close(out);
  // Settings read from a regular file and output into one: the only sleep of
  // the run is the opening of its list.
  const auto sleeping = [&] { return ProcessState(child) == "S"; };
  EXPECT_TRUE(WaitUntil(sleeping, kBound));
  ASSERT_EQ(kill(child, SIGTERM), 0);
  const std::optional<Exit> exit = WaitAtMost(child, kBound);
  ASSERT_TRUE(exit) << "the run did not end while its list had no writer";
  EXPECT_TRUE(exit->exited) << "killed by signal " << exit->status;
  EXPECT_EQ(exit->status, 128 + SIGTERM);
  EXPECT_FALSE(FileExists(dir / "DIR.SAV")) << "the list is opened before DIR.SAV";
}

// Standard output into a pipe that nobody reads: the run waits in a write of
// its screen text. A request to terminate ends that wait; DIR.SAV holds whole
// lines of the list only, in order.
TEST(SignalEnd, ARequestEndsAWriteToAStalledOutput) {
  TempDir dir;
  const std::string list = Crlf(Entries(20000));
  WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST", "32"));
  WriteFile(dir / "UPLOADS.LST", list);
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  const int capacity = fcntl(pipeEnds[0], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const pid_t child = Start(dir.path(), pipeEnds[1]);
  close(pipeEnds[1]);
  // The pipe holds most of what it can and the run sleeps: it waits for its
  // reader (reading a regular file and copying it never sleeps that way).
  const auto sleeping = [&] { return ProcessState(child) == "S"; };
  EXPECT_TRUE(WaitUntil([&] { return Unread(pipeEnds[0]) >= capacity / 2 && sleeping(); }, kBound));
  ASSERT_EQ(kill(child, SIGTERM), 0);
  const std::optional<Exit> exit = WaitAtMost(child, kBound);
  close(pipeEnds[0]);
  ASSERT_TRUE(exit) << "the run did not end while its output stalled";
  EXPECT_TRUE(exit->exited) << "killed by signal " << exit->status;
  EXPECT_EQ(exit->status, 128 + SIGTERM);
  const std::string dirSav = ReadFile(dir / "DIR.SAV");
  EXPECT_TRUE(list.starts_with(dirSav)) << "only lines of the list, in order";
  EXPECT_TRUE(dirSav.empty() || dirSav.ends_with("\r\n")) << "whole lines only";
  EXPECT_LT(dirSav.size(), list.size());
}

// A list whose run takes a while: entries, with a line left out now and then.
std::string LongList() {
  std::vector<std::string> lines;
  for (const std::string& entry : Entries(3000)) {
    lines.push_back(entry);
    if (lines.size() % 7 == 0) lines.push_back(kFilesLine);
  }
  return Crlf(lines);
}

// What a run left: its status (128 + signal when a signal killed it), its
// standard output and DIR.SAV.
struct Left {
  int status = -1;
  std::string output;
  std::optional<std::string> dirSav;
};

// Runs the program in a fresh directory on `list`, with `meanwhile` called
// with the child's id once it has started; at most kBound.
std::optional<Left> RunWith(const std::string& list, const std::function<void(pid_t)>& meanwhile) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", Settings("UPLOADS.LST", "32"));
  WriteFile(dir / "UPLOADS.LST", list);
  const std::string output = dir / "stdout";
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return std::nullopt;
  const pid_t child = Start(dir.path(), out);
  close(out);
  meanwhile(child);
  const std::optional<Exit> exit = WaitAtMost(child, kBound);
  if (!exit) return std::nullopt;
  Left left{exit->exited ? exit->status : 128 + exit->status, ReadFile(output), std::nullopt};
  if (FileExists(dir / "DIR.SAV")) left.dirSav = ReadFile(dir / "DIR.SAV");
  return left;
}

// SIGTERM at random moments of a run, from before its signal handling is in
// place to after its end: each run ends, with 143 (a killed one as well, as a
// shell sees it) or as a finished run; DIR.SAV holds whole lines only.
TEST(SignalEnd, ARequestAtAnyMomentEndsTheRun) {
  const std::string list = LongList();
  const auto undisturbed = RunWith(list, [](pid_t) {});
  ASSERT_TRUE(undisturbed);
  ASSERT_EQ(undisturbed->status, 0);
  // How long a whole run takes here, so that the moments cover all of it.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunWith(list, [](pid_t) {}));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  std::mt19937 random(12);
  std::uniform_int_distribution<long long> moment(0, span.count() * 5 / 4);
  int stopped = 0;
  for (int run = 0; run < 60; ++run) {
    const long long at = moment(random);
    SCOPED_TRACE("SIGTERM after " + std::to_string(at) + " us");
    const auto left = RunWith(list, [&](pid_t child) {
      std::this_thread::sleep_for(std::chrono::microseconds(at));
      kill(child, SIGTERM);
    });
    ASSERT_TRUE(left) << "the run did not end";
    if (left->status == 0) {
      EXPECT_EQ(left->output, undisturbed->output);
      EXPECT_EQ(left->dirSav, undisturbed->dirSav);
      continue;
    }
    ++stopped;
    EXPECT_EQ(left->status, 128 + SIGTERM);
    const std::string dirSav = left->dirSav.value_or("");
    EXPECT_TRUE(undisturbed->dirSav->starts_with(dirSav)) << "only lines of the list, in order";
    EXPECT_TRUE(dirSav.empty() || dirSav.ends_with("\r\n")) << "whole lines only";
  }
  EXPECT_GT(stopped, 0) << "no moment fell inside a run";
}

// A storm of SIGWINCH and SIGCONT during a run changes nothing it leaves.
TEST(SignalEnd, AStormOfWindowAndContinueSignalsChangesNothing) {
  const std::string list = LongList();
  const auto undisturbed = RunWith(list, [](pid_t) {});
  ASSERT_TRUE(undisturbed);
  int sent = 0;
  // In the sanitizer build the leak check at the program's exit stops it with
  // ptrace to scan its memory, and a storm of signals at that moment keeps the
  // checker's tracer busy for good; the storm run goes without that check
  // (every other run keeps it).
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  const std::string savedOptions = asanOptions != nullptr ? asanOptions : "";
  setenv("ASAN_OPTIONS", (savedOptions.empty() ? "" : savedOptions + ":").append("detect_leaks=0").c_str(), 1);
  const auto stormed = RunWith(list, [&](pid_t child) {
    // Until the child has ended (it stays a zombie until waited for).
    while (sent < 100000) {
      const std::string state = ProcessState(child);
      if (state.empty() || state == "Z") break;
      kill(child, sent % 2 == 0 ? SIGWINCH : SIGCONT);
      ++sent;
    }
  });
  if (asanOptions != nullptr) {
    setenv("ASAN_OPTIONS", savedOptions.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  ASSERT_TRUE(stormed) << "the run did not end";
  EXPECT_GT(sent, 10);
  EXPECT_EQ(stormed->status, undisturbed->status);
  EXPECT_EQ(stormed->output, undisturbed->output);
  EXPECT_EQ(stormed->dirSav, undisturbed->dirSav);
}

}  // namespace
}  // namespace bw::e2e
