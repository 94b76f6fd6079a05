// The standard streams around a run: descriptors the program was started
// without, a standard output that refuses its bytes, standard error on a
// terminal. DIR.SAV, standard output and the exit status stay what a run with
// all three in place gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace bw::e2e {
namespace {

const std::string kLead = "brindlewheat: ";

void Lay(const TempDir& dir, const std::string& settings, const std::string& list) {
  WriteFile(dir / "BRNDL.CFG", settings);
  WriteFile(dir / "UPLOADS.LST", list);
}

// Started without some of its standard descriptors (as schedulers and
// wrappers start programs), the run is the one with those streams on the
// null device: the same DIR.SAV, byte for byte, status 0, and on a standard
// error that is there the same lines (here the one about the plain argument
// it ignored). Without the null device in their place, the files it opened
// got those numbers, and the screen's text went into DIR.SAV.
TEST(ClosedDescriptors, EachSetOfClosedStandardDescriptorsRunsAsOnTheNullDevice) {
  const std::string list = LongUploadList();
  const std::string settings = "UPLOADS.LST\r\n32\r\nU\r\n";
  const RunOptions normal{.program = {}, .arguments = {"1"}, .inChild = {}};
  TempDir reference;
  Lay(reference, settings, list);
  const RunResult expected = RunIn(reference.path(), normal);
  ASSERT_EQ(expected.exitStatus, 0);
  const std::string expectedSave = ReadFile(reference / "DIR.SAV");
  ASSERT_GT(expected.output.size(), 10u * 64 * 1024) << "the screen's text fills the buffer several times";
  ASSERT_NE(expected.errors, "") << "a line for the plain argument";
  for (int closed = 1; closed < 8; ++closed) {
    std::string which;
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
      if ((closed >> descriptor & 1) != 0) which += (which.empty() ? "" : ", ") + std::to_string(descriptor);
    }
    SCOPED_TRACE("closed: " + which);
    TempDir dir;
    Lay(dir, settings, list);
    RunOptions options = normal;
    options.inChild = [closed] {
      for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if ((closed >> descriptor & 1) != 0) close(descriptor);
      }
      return true;
    };
    const RunResult result = RunIn(dir.path(), options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(ReadFile(dir / "DIR.SAV") == expectedSave)
        << "DIR.SAV holds " << ReadFile(dir / "DIR.SAV").size() << " bytes instead of " << expectedSave.size();
    EXPECT_EQ(ReadFile(dir / "UPLOADS.LST"), list) << "the list is only read";
    EXPECT_EQ(ReadFile(dir / "BRNDL.CFG"), settings);
    if ((closed & 2) == 0) {
      EXPECT_TRUE(result.output == expected.output) << "standard output differs";
    }
    if ((closed & 4) == 0) {
      EXPECT_EQ(result.errors, expected.errors);
    }
  }
}

// Where the null device itself cannot be opened (here a mount namespace of
// the child's own, with an empty /dev), nothing is opened: no DIR.SAV, status
// 1, and a line on standard error naming the stream and the reason.
TEST(ClosedDescriptors, WithoutTheNullDeviceNothingIsOpened) {
  struct Case {
    int closed;
    const char* stream;
  };
  for (const Case& c : {Case{0, "standard input"}, Case{1, "standard output"}}) {
    SCOPED_TRACE(c.stream);
    TempDir dir;
    Lay(dir, "UPLOADS.LST\r\n32\r\nU\r\n", Crlf({"ONE.ZIP"}));
    RunOptions options;
    options.inChild = [&c] {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "size=16k") != 0) {
        return false;
      }
      close(c.closed);
      return true;
    };
    const RunResult result = RunIn(dir.path(), options);
    if (result.exitStatus == 126) GTEST_SKIP() << "no mount namespace of its own here (that needs root)";
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.errors.starts_with(kLead + c.stream +
                                          " was closed at the start, and /dev/null could not be opened in its place: "))
        << result.errors;
    EXPECT_TRUE(result.errors.ends_with("(errno " + std::to_string(ENOENT) + "); nothing was read or written\n"))
        << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    EXPECT_FALSE(FileExists(dir / "DIR.SAV"));
    if (c.closed != 1) {
      EXPECT_EQ(result.output, "");
    }
  }
}

std::string Example(const std::string& name) { return ReadFile(SourcePath() + "/examples/" + name); }

// Standard output on a disk that is full: the run is the same (DIR.SAV, its
// status), and one line after the end says that the screen's text was lost,
// and the report with it after a failure. --help and --version end with 1,
// as GNU tools do. The system's own words are not compared.
TEST(LostStandardOutput, IsNamedAfterTheEndAndTheStatusStays) {
  const std::string lead = kLead + "standard output could not be written: ";
  struct Case {
    const char* what;
    std::string column;
    std::vector<std::string> arguments;
    int status;
    std::string lost;
  };
  const Case cases[] = {
      {"a good run", "32", {}, 0, "; the status screen's text was lost"},
      {"a failure", "0", {}, 5, "; the status screen's text was lost, and the failure's report with it"},
      {"--help", "32", {"--help"}, 1, "; the usage text was lost"},
      {"--version", "32", {"-V"}, 1, "; the version was lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir normal;
    TempDir full;
    for (const TempDir* dir : {&normal, &full}) Lay(*dir, "UPLOADS.LST\r\n" + c.column + "\r\nU\r\n", LongUploadList());
    const RunResult expected = RunIn(normal.path(), {.program = {}, .arguments = c.arguments, .inChild = {}});
    const RunResult result = RunIn(full.path(), {.program = {}, .arguments = c.arguments, .inChild = [] {
                                                   const int device = open("/dev/full", O_WRONLY);
                                                   return device >= 0 && dup2(device, 1) == 1;
                                                 }});
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(expected.exitStatus, c.arguments.empty() ? c.status : 0);
    EXPECT_EQ(FileExists(full / "DIR.SAV"), FileExists(normal / "DIR.SAV"));
    EXPECT_TRUE(ReadFile(full / "DIR.SAV") == ReadFile(normal / "DIR.SAV"));
    // The line about standard output is the last; before it, after a
    // failure, those that explain it, as in the run that lost nothing.
    EXPECT_TRUE(result.errors.starts_with(expected.errors)) << result.errors;
    const std::string added = result.errors.substr(std::min(expected.errors.size(), result.errors.size()));
    EXPECT_TRUE(added.starts_with(lead)) << added;
    EXPECT_TRUE(added.ends_with(c.lost + "\n")) << added;
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1) << added;
  }
}

// A reader that goes away early (a closed pipe) is the user's own choice:
// no line about it, at a normal end or after a failure.
TEST(LostStandardOutput, AReaderThatWentAwayGetsNoLine) {
  for (const std::string column : {"32", "0"}) {
    SCOPED_TRACE("marker column " + column);
    TempDir dir;
    Lay(dir, "UPLOADS.LST\r\n" + column + "\r\nU\r\n", LongUploadList());
    const RunResult result = RunIn(dir.path(), {.program = {}, .arguments = {}, .inChild = [] {
                                                  int ends[2];
                                                  if (pipe(ends) != 0) return false;
                                                  close(ends[0]);
                                                  return dup2(ends[1], 1) == 1;
                                                }});
    EXPECT_EQ(result.exitStatus, column == "32" ? 0 : 5);
    EXPECT_EQ(result.errors.find("standard output"), std::string::npos) << result.errors;
  }
}

// Lines kept only for being shorter than 40 bytes, though they carry the
// marker at the column ("Files: 1" at 32 is 39 bytes): a warning when standard
// error is a terminal, where a person sets the program up; none in a file or
// a cron mail, on the same run. The example's list has two, "Files: 1" and
// "Files: 9", which its own settings (U) do not select, and both markers do.
TEST(ShortLineWarning, ComesOnlyWhenStandardErrorIsATerminal) {
  TempDir dir;
  Lay(dir, "UPLOADS.LST\r\n32\r\nB\r\n", Example("UPLOADS.LST"));
  const RunResult plain = RunIn(dir.path());
  EXPECT_EQ(plain.errors, "");
  const std::string plainSave = ReadFile(dir / "DIR.SAV");
  ASSERT_NE(plainSave, "");
  int terminal = -1;
  int errorSide = -1;
  ASSERT_EQ(openpty(&terminal, &errorSide, nullptr, nullptr, nullptr), 0);
  const RunResult onTerminal =
      RunIn(dir.path(), {.program = {}, .arguments = {}, .inChild = [errorSide] { return dup2(errorSide, 2) == 2; }});
  close(errorSide);
  std::string shown;
  char chunk[4096];
  // Until every holder of the terminal's other side has closed it (the read
  // then fails): under wine the console writes the program's lines there on
  // its own, and may do so after the program has ended.
  for (;;) {
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    const ssize_t size = read(terminal, chunk, sizeof chunk);
    if (size <= 0) break;
    shown.append(chunk, static_cast<std::size_t>(size));
  }
  close(terminal);
  // What the terminal got, as text: without line ends (a console under wine
  // breaks the line at its width) and without escape sequences.
  std::string text;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    if (shown[at] == '\x1B') {
      at = shown.find_first_of("ABCDEFGHJKSTfhlmr", at);
      if (at == std::string::npos) break;
    } else if (shown[at] != '\r' && shown[at] != '\n') {
      text += shown[at];
    }
  }
  EXPECT_EQ(onTerminal.exitStatus, 0);
  EXPECT_EQ(onTerminal.output, plain.output);
  EXPECT_EQ(ReadFile(dir / "DIR.SAV"), plainSave);
  EXPECT_EQ(text, kLead +
                      "warning: 2 lines shorter than 40 bytes carry \"Uploaded by: \" or \"Files: \" at column 32 "
                      "and were kept (the first is line 3): only lines of 40 bytes or more are tested (\"Files: 1\" "
                      "at column 32 ends at byte 39), and no setting changes that");
}

}  // namespace
}  // namespace bw::e2e
