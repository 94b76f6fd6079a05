#include "app/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/fatal_report.h"
#include "core/call_site.h"
#include "core/host_words.h"
#include "core/run_error.h"
#include "core/termination.h"
#include "display/display.h"
#include "fakes/memory_byte_sink.h"
#include "fakes/memory_display.h"
#include "fakes/memory_file_system.h"
#include "fakes/memory_process.h"
#include "files/file_system.h"
#include "output/byte_sink.h"
#include "picture/cell_grid.h"
#include "screen/console_end.h"
#include "screen/grid_console.h"
#include "screen/status_screen.h"
#include "screen/stream_console.h"
#include "support/foreign_words.h"
#include "support/memory_files.h"
#include "support/report_lines.h"
#include "support/screen_support.h"
#include "textfile/text_files.h"

namespace bw {
namespace {

// The frame only passes the number on; Windows's <csignal> has no SIGHUP.
constexpr int kHangUp = 1;

using picture::CellPosition;
using platform::MemoryProcess;

const std::string kIndent31(31, ' ');
const std::string kFilesLine = kIndent31 + "Files: 14 files in this archive";
constexpr std::string_view kPrompt = "\r\nHit any key to return to system\r\n";

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string Settings(const std::string& column, const std::string& action = "F") {
  return "UPLOADS.LST\r\n" + column + "\r\n" + action + "\r\n";
}

// The reports in `bytes`, as "<message> at <offset>", when `bytes` holds
// nothing but report lines of the exact form, followed by the key prompt when
// `prompted`; otherwise a note of what was there instead.
std::vector<std::string> Reports(const std::string& bytes, bool prompted) {
  std::string_view text = bytes;
  if (prompted && !text.ends_with(kPrompt)) return {"no prompt at the end: " + bytes};
  if (prompted) text.remove_suffix(kPrompt.size());
  const auto lines = testing::ParseReports(text);
  if (!lines) return {"not report lines: " + bytes};
  std::vector<std::string> reports;
  for (const auto& line : *lines) reports.push_back(line.message + " at " + line.offset);
  return reports;
}

using Strings = std::vector<std::string>;

// The display of the terminal route: what it is handed is shown on a memory
// display, and the moments that matter for the report's order are noted into
// the process's event list: the screen shown with the cursor left for bytes
// that bypass it ("cursor placed": before a report, while the key prompt
// waits) and the cursor shown at the end.
class NotingDisplay final : public platform::Display {
 public:
  NotingDisplay(std::vector<std::string>& events, platform::MemoryDisplay& shown) : events_(events), shown_(shown) {}
  CellPosition StartCursor() const override { return shown_.StartCursor(); }
  void Present(const picture::CellGrid& grid, CellPosition cursor, picture::CursorMode mode) override {
    if (mode == picture::CursorMode::kPlaced) {
      if (beforePlaced) beforePlaced();
      events_.push_back("cursor placed");
    } else if (mode == picture::CursorMode::kShown) {
      events_.push_back("cursor shown");
    }
    shown_.Present(grid, cursor, mode);
    if (mode == picture::CursorMode::kPlaced) placedScreens.push_back(shown_.Screen());
  }
  void Bell() override { shown_.Bell(); }
  void TakeAsShown(const picture::CellGrid& grid) override { shown_.TakeAsShown(grid); }

  /// Runs before each presentation with the cursor placed.
  std::function<void()> beforePlaced;
  /// The screen after each presentation with the cursor placed, in order.
  std::vector<std::vector<std::string>> placedScreens;

 private:
  std::vector<std::string>& events_;
  platform::MemoryDisplay& shown_;
};

// Standard output of the redirected route (or standard error, under the name
// "stderr"): what was sent, and when.
class NotingSink final : public platform::ByteSink {
 public:
  explicit NotingSink(std::vector<std::string>& events, std::string name = "sink")
      : events_(events), name_(std::move(name)) {}
  void Write(const char* bytes, std::size_t count) override {
    pending.append(bytes, count);
    if (events_.empty() || events_.back() != name_ + " write") events_.push_back(name_ + " write");
  }
  // A flush is the send: the question put by AskBeforeFirstSend is asked
  // there, as the program's buffered sink asks it before its first write.
  void Flush() override {
    if (pending.empty()) return;
    if (mayWrite_) {
      const std::function<bool()> ask = std::move(mayWrite_);
      mayWrite_ = nullptr;
      dropping_ = !ask();
    }
    if (dropping_) {
      dropped += pending;
    } else {
      sent += pending;
    }
    pending.clear();
    events_.push_back(name_ + " flush");
  }

  std::string WhyLost() const override { return lost; }
  std::optional<FileIdentity> RegularFile() const override { return regularFile; }
  void AskBeforeFirstSend(std::function<bool()> mayWrite) override {
    if (sent.empty() && !dropping_) mayWrite_ = std::move(mayWrite);
  }

  std::string pending;
  std::string sent;
  /// What was flushed after the sink's question was answered no.
  std::string dropped;
  /// What WhyLost answers, as the test sets it.
  std::string lost;
  /// The regular file the sink writes into, as the test sets it.
  std::optional<FileIdentity> regularFile;

 private:
  std::vector<std::string>& events_;
  std::string name_;
  std::function<bool()> mayWrite_;
  bool dropping_ = false;
};

// A clock that never moves: the first frame of a run is due, the others come
// only where the console presents out of turn (before the report, at the end).
std::int64_t StillClock() { return 0; }

// One run of the whole program over an in-memory directory, with the console
// sides chosen by the test. As in the program, the console of the route the
// output takes, and the pass's loop made for the status screen drawn on it:
// the display console on a memory display when standard output is the
// console, the stream console on standard output otherwise.
struct ProgramRun : testing::MemoryFiles {
  ProgramRun(bool outputIsConsole, bool inputIsConsole)
      : process(outputIsConsole, inputIsConsole),
        display(process.events, shown),
        gridConsole(display, [] { return StillClock(); }),
        gridScreen(gridConsole),
        streamConsole(sink),
        streamScreen(streamConsole),
        toDisplay(outputIsConsole) {}

  void Files(const std::string& settings, const std::optional<std::string>& list) {
    if (!settings.empty()) fs.AddFile("C:\\BRNDL.CFG", settings);
    if (list) fs.AddFile("C:\\UPLOADS.LST", *list);
  }

  ConsoleEnd& ActiveConsole() { return toDisplay ? static_cast<ConsoleEnd&>(gridConsole) : streamConsole; }
  StatusView& Screen() { return toDisplay ? static_cast<StatusView&>(gridScreen) : streamScreen; }

  // The program's own loop on the status screen of the route.
  int Go() { return Go(toDisplay ? PassOn(gridScreen) : PassOn(streamScreen)); }
  int Go(PassRun runPass) {
    ClearTerminationRequest();
    status = RunProgram({files, ActiveConsole(), std::move(runPass), process, sink, errorSink, 0});
    ClearTerminationRequest();
    return status;
  }

  std::optional<std::string> DirSav() const { return fs.Content("C:\\DIR.SAV"); }
  bool Waited() const { return std::count(process.events.begin(), process.events.end(), "key wait") > 0; }

  MemoryProcess process;
  platform::MemoryDisplay shown;
  NotingDisplay display;
  NotingSink sink{process.events};
  NotingSink errorSink{process.events, "stderr"};
  GridConsole gridConsole;
  StatusScreen<GridConsole> gridScreen;
  StreamConsole streamConsole;
  StatusScreen<StreamConsole> streamScreen;
  bool toDisplay;
  int status = -1;
};

// Passes every call on to the status screen, and does something extra at the
// `when`-th "Reading".
class InterveningView final : public StatusView {
 public:
  InterveningView(StatusView& inner, int when, std::function<void()> act)
      : inner_(inner), when_(when), act_(std::move(act)) {}
  void ShowFrame() override { inner_.ShowFrame(); }
  void ShowStatus(Step step) override {
    inner_.ShowStatus(step);
    if (step == Step::kReading && ++readings_ == when_ && act_) act_();
  }
  void ShowLine(float length, std::string_view line) override { inner_.ShowLine(length, line); }
  void ShowDeleted(float deleted) override { inner_.ShowDeleted(deleted); }
  void ShowSummary(float read, float deleted) override { inner_.ShowSummary(read, deleted); }

 private:
  StatusView& inner_;
  int when_;
  int readings_ = 0;
  std::function<void()> act_;
};

TEST(ProgramFrame, ReportBytesForAMissingSettingsFile) {
  ProgramRun run(false, false);
  EXPECT_EQ(run.Go(), 53);
  EXPECT_EQ(Reports(run.process.directOutput, false), Strings{"File not found at 0031"});
  EXPECT_EQ(run.sink.sent, "") << "no frame was drawn";
  EXPECT_FALSE(run.DirSav().has_value());
  EXPECT_FALSE(run.shown.ShownAt().has_value()) << "an unused Console is not ended";
}

// The prompt follows a report only when a person can both see it and answer
// it; a normal end never asks.
TEST(ProgramFrame, KeyPromptOnlyAfterAFailureWithBothSidesOnTheConsole) {
  struct Case {
    const char* name;
    bool outputIsConsole;
    bool inputIsConsole;
    bool fails;
    bool prompts;
  };
  const Case cases[] = {
      {"both console, failure", true, true, true, true},        {"standard input redirected", true, false, true, false},
      {"standard output redirected", false, true, true, false}, {"both redirected", false, false, true, false},
      {"both console, normal end", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(c.outputIsConsole, c.inputIsConsole);
    run.Files(Settings(c.fails ? "0" : "32"), Crlf({"ENTRY.ZIP", kFilesLine}));
    run.Go();
    if (!c.fails) {
      EXPECT_EQ(run.process.directOutput, "");
    } else if (c.prompts) {
      EXPECT_EQ(Reports(run.process.directOutput, true), Strings{"Illegal function call at 0168"});
      // The lines that explain the report come after the prompt and the
      // ended Console, so that they stand below both; while the key is
      // awaited the screen goes on being shown.
      const std::vector<std::string> tail(run.process.events.end() - 8, run.process.events.end());
      EXPECT_EQ(tail, (std::vector<std::string>{"pause", "key wait", "cursor placed", "write", "cursor shown",
                                                "stderr write", "stderr flush", "break restored"}));
    } else {
      EXPECT_EQ(Reports(run.process.directOutput, false), Strings{"Illegal function call at 0168"});
    }
    EXPECT_EQ(run.Waited(), c.prompts);
  }
}

// Every file is closed at the end, and a failure while closing after a first
// failure is reported too, at the first one's location; one prompt follows.
TEST(ProgramFrame, FailureWhileClosingGivesASecondReportAndOnePrompt) {
  ProgramRun run(true, true);
  run.Files(Settings("0"), Crlf({"ENTRY.ZIP", "OTHER.ZIP", kFilesLine, "LATER.ZIP"}));
  run.fs.InjectFault("C:\\DIR.SAV", platform::MemoryOperation::kWrite, {platform::FileFailure::kNoSpace});
  EXPECT_EQ(run.Go(), 61);
  EXPECT_EQ(Reports(run.process.directOutput, true), (Strings{"Illegal function call at 0168", "Disk full at 0168"}));
  EXPECT_EQ(std::count(run.process.events.begin(), run.process.events.end(), "key wait"), 1);
  EXPECT_EQ(run.fs.OpenHandleCount(), 0u);
  EXPECT_FALSE(run.files.IsOpen(11));
}

// Lines handed over before a failure are in DIR.SAV afterwards, also those
// still in the buffer when it came.
TEST(ProgramFrame, BufferedLinesReachDirSavAfterAFailure) {
  ProgramRun run(false, false);
  run.Files(Settings("0"), Crlf({"ENTRY.ZIP", "OTHER.ZIP", kFilesLine, "LATER.ZIP"}));
  EXPECT_EQ(run.Go(), 5);
  EXPECT_EQ(run.DirSav(), Crlf({"ENTRY.ZIP", "OTHER.ZIP"}));
}

// DIR.SAV held by another opening: the report at its opening with its code as
// the status, DIR.SAV as it was, and on standard error one line that says who
// holds it, as the host told it, and what to do.
TEST(ProgramFrame, ADirSavHeldByAnotherRunIsRefusedWithOneLine) {
  struct Case {
    const char* name;
    LockNote lock;
    std::string line;
  };
  const std::string here = "DIR.SAV in this directory";
  const std::string there = "/srv/other/TARGET.SAV, the file DIR.SAV links to";
  const std::string rest = ": wait for it to end, or stop it, then run again; DIR.SAV is left as it was\n";
  const LockHolder run{4242, "brindlewheat", true};
  const LockHolder flock{2611, "flock", false};
  const auto held = [](std::vector<LockHolder> holders, bool shared = false, std::string lockedPath = {}) {
    return LockNote{std::move(holders), shared, std::move(lockedPath)};
  };
  const Case cases[] = {
      {"another run", held({run}), "brindlewheat: another run is writing " + here + " (process 4242)" + rest},
      {"a holder the host could not tell", held({}), "brindlewheat: another run is writing " + here + rest},
      {"another program", held({flock}), "brindlewheat: flock (process 2611) holds " + here + " under a lock" + rest},
      {"this program under another name", held({{77, "bw-copy", true}}),
       "brindlewheat: another run is writing " + here + " (process 77)" + rest},
      {"a program without a command name", held({{7, "", false}}),
       "brindlewheat: a program (process 7) holds " + here + " under a lock" + rest},
      {"a command name with control bytes", held({{7, "x\x1b[2Jy", false}}),
       "brindlewheat: x\\x1B[2Jy (process 7) holds " + here + " under a lock" + rest},
      {"a reader's lock", held({flock}, true),
       "brindlewheat: flock (process 2611) holds " + here + " under a lock while it reads it" + rest},
      {"a reader's lock of another run", held({run}, true),
       "brindlewheat: another run (process 4242) holds " + here + " under a lock while it reads it" + rest},
      {"a reader's lock, no holder told", held({}, true),
       "brindlewheat: a program holds " + here + " under a lock while it reads it" + rest},
      {"two readers", held({flock, {2700, "cat", false}}, true),
       "brindlewheat: flock (process 2611) and cat (process 2700) hold " + here + " under a lock while they read it" +
           rest},
      {"a lock handed to two processes", held({{2619, "sh", false}, {2620, "sleep", false}}),
       "brindlewheat: sh (process 2619) and sleep (process 2620) hold " + here + " under a lock" + rest},
      {"four holders", held({{1, "a", false}, {2, "b", false}, {3, "c", false}, {4, "d", false}}),
       "brindlewheat: a (process 1), b (process 2), c (process 3) and d (process 4) hold " + here + " under a lock" +
           rest},
      {"five holders", held({{1, "a", false}, {2, "b", false}, {3, "c", false}, {4, "d", false}, {5, "e", false}}),
       "brindlewheat: a (process 1), b (process 2), c (process 3) and 2 other processes hold " + here +
           " under a lock" + rest},
      {"another run, through a link", held({run}, false, "/srv/other/TARGET.SAV"),
       "brindlewheat: another run is writing " + there + " (process 4242)" + rest},
      {"another program, through a link", held({flock}, false, "/srv/other/TARGET.SAV"),
       "brindlewheat: flock (process 2611) holds " + there + ", under a lock" + rest},
      {"a reader, through a link", held({flock}, true, "/srv/other/TARGET.SAV"),
       "brindlewheat: flock (process 2611) holds " + there + ", under a lock while it reads it" + rest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(false, false);
    run.Files(Settings("32"), Crlf({"ENTRY.ZIP", kFilesLine}));
    run.fs.AddFile("C:\\DIR.SAV", "old\r\n");
    run.fs.HoldForWriting("C:\\DIR.SAV", c.lock);
    EXPECT_EQ(run.Go(), 70);
    EXPECT_EQ(Reports(run.process.directOutput, false), Strings{"Permission denied at 00CB"});
    EXPECT_EQ(run.DirSav(), "old\r\n");
    EXPECT_EQ(run.errorSink.sent, c.line);
  }
}

// A standard stream that a shell aimed at one of the run's files gets not
// one byte: the opening of that file fails with 55 at its own call, or, when
// the run failed before that opening, the run keeps its own code; the files
// stay as they were, and one line on the other stream names the file, unless
// that one is a file of the run too.
TEST(ProgramFrame, AStandardStreamOnOneOfTheRunsFilesGetsNothing) {
  const std::string settings = Settings("32");
  const std::string list = Crlf({"ENTRY.ZIP", kFilesLine, "LAST.ZIP"});
  const auto line = [](const std::string& stream, const std::string& file, int descriptor) {
    return "brindlewheat: " + stream + " is " + file + " itself: nothing was written to it; send " + stream +
           " elsewhere, for example " + NullDeviceRedirection(descriptor) + "\n";
  };
  struct Case {
    const char* name;
    std::string settings;
    const char* output;  // the file standard output writes into, or null
    const char* error;   // the file standard error writes into, or null
    int status;
    std::string report;  // on standard output, when it may be written
    std::string outputLine;
    std::string errorLine;  // the first line on standard error
  };
  const Case cases[] = {
      {"output on DIR.SAV", settings, "C:\\DIR.SAV", nullptr, 55, "", "", line("standard output", "DIR.SAV", 1)},
      {"output on the list", settings, "C:\\UPLOADS.LST", nullptr, 55, "", "",
       line("standard output", "UPLOADS.LST", 1)},
      {"output on BRNDL.CFG", settings, "C:\\BRNDL.CFG", nullptr, 55, "", "", line("standard output", "BRNDL.CFG", 1)},
      {"error on DIR.SAV", settings, nullptr, "C:\\DIR.SAV", 55, "File already open at 00CB",
       line("standard error", "DIR.SAV", 2), ""},
      {"both on DIR.SAV", settings, "C:\\DIR.SAV", "C:\\DIR.SAV", 55, "", "", ""},
      {"output on DIR.SAV, error on the list", settings, "C:\\DIR.SAV", "C:\\UPLOADS.LST", 55, "", "", ""},
      // Failures that come before the file's opening keep their codes.
      {"output on the list, BRNDL.CFG without its third entry", "UPLOADS.LST\r\n32\r\n", "C:\\UPLOADS.LST", nullptr, 62,
       "", "", line("standard output", "UPLOADS.LST", 1)},
      {"output on DIR.SAV, the list missing", "NOLIST.LST\r\n32\r\nU\r\n", "C:\\DIR.SAV", nullptr, 53, "", "",
       line("standard output", "DIR.SAV", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(false, false);
    run.Files(c.settings, list);
    run.fs.AddFile("C:\\DIR.SAV", "old\r\n");
    if (c.output) run.sink.regularFile = run.fs.IdentityOf(c.output);
    if (c.error) run.errorSink.regularFile = run.fs.IdentityOf(c.error);
    EXPECT_EQ(run.Go(), c.status);
    EXPECT_EQ(run.fs.Content("C:\\BRNDL.CFG"), c.settings);
    EXPECT_EQ(run.fs.Content("C:\\UPLOADS.LST"), list);
    EXPECT_EQ(run.DirSav(), "old\r\n");
    EXPECT_EQ(run.fs.Activity("C:\\DIR.SAV").cuts, 0);
    EXPECT_EQ(run.fs.Activity("C:\\DIR.SAV").writeSizes.size(), 0u);
    if (c.output) {
      EXPECT_EQ(run.sink.sent, "");
      EXPECT_EQ(run.process.directOutput, "") << "the report too";
      // Drawn all the same when the frame came, and dropped.
      EXPECT_EQ(run.sink.dropped.find("Brindlewheat v1.0") != std::string::npos,
                c.status != 62 && std::string_view(c.output) != "C:\\BRNDL.CFG");
    } else {
      EXPECT_EQ(Reports(run.process.directOutput, false), Strings{c.report});
      EXPECT_TRUE(run.sink.sent.starts_with("Brindlewheat v1.0")) << run.sink.sent.substr(0, 40);
      EXPECT_TRUE(run.sink.sent.ends_with(c.outputLine)) << run.sink.sent;
    }
    if (c.error) {
      EXPECT_EQ(run.errorSink.sent, "");
    } else {
      EXPECT_TRUE(run.errorSink.sent.starts_with(c.errorLine)) << run.errorSink.sent;
    }
  }
  // Only the line when the opening was refused for the stream; a failure of
  // its own is explained as ever, below it.
  ProgramRun early(false, false);
  early.Files("UPLOADS.LST\r\n32\r\n", list);
  early.sink.regularFile = early.fs.IdentityOf("C:\\UPLOADS.LST");
  EXPECT_EQ(early.Go(), 62);
  EXPECT_EQ(early.errorSink.sent, line("standard output", "UPLOADS.LST", 1) +
                                      "brindlewheat: BRNDL.CFG ends before entry 3 (the marker letter)\n"
                                      "brindlewheat: put the marker letter on line 3: U, F, or B for both\n");
}

// On a file system that takes no lock the run goes on as ever, with the same
// bytes on standard output and in DIR.SAV, and one warning after the end.
TEST(ProgramFrame, ADirSavWrittenWithoutALockEndsWithAWarning) {
  ProgramRun locked(false, false);
  ProgramRun unlocked(false, false);
  for (ProgramRun* run : {&locked, &unlocked}) run->Files(Settings("32"), Crlf({"ENTRY.ZIP", kFilesLine, "LAST.ZIP"}));
  unlocked.fs.TakeNoLocksOn('C', "No locks available (errno 37)");
  EXPECT_EQ(locked.Go(), 0);
  EXPECT_EQ(unlocked.Go(), 0);
  EXPECT_EQ(unlocked.DirSav(), Crlf({"ENTRY.ZIP", "LAST.ZIP"}));
  EXPECT_EQ(unlocked.sink.sent, locked.sink.sent);
  EXPECT_EQ(locked.errorSink.sent, "");
  EXPECT_EQ(unlocked.errorSink.sent,
            "brindlewheat: warning: DIR.SAV was written without a lock, which its file system does not take (No "
            "locks available (errno 37)): a second run in this directory meanwhile would not have been kept out of "
            "it\n");
}

// Every end, however it comes, puts break checking back and ends a used
// Console; the exit status tells the ends apart.
TEST(ProgramFrame, EveryEndRestoresAndGivesItsStatus) {
  struct Case {
    const char* name;
    std::string settings;
    bool diskFull;
    std::function<void()> atSecondLine;
    int status;
    bool consoleUsed;
  };
  const Case cases[] = {
      {"normal end", Settings("32"), false, nullptr, 0, true},
      {"settings missing", "", false, nullptr, 53, false},
      {"marker column 0", Settings("0"), false, nullptr, 5, true},
      {"disk full after marker column 0", Settings("0"), true, nullptr, 61, true},
      {"SIGTERM", Settings("32"), false, [] { RequestTermination(SIGTERM); }, 128 + SIGTERM, true},
      {"SIGHUP", Settings("32"), false, [] { RequestTermination(kHangUp); }, 128 + kHangUp, true},
      // A second request while the first is still being acted on changes nothing.
      {"SIGTERM, then SIGHUP", Settings("32"), false,
       [] {
         RequestTermination(SIGTERM);
         RequestTermination(kHangUp);
       },
       128 + SIGTERM, true},
      {"SIGHUP, then SIGTERM", Settings("32"), false,
       [] {
         RequestTermination(kHangUp);
         RequestTermination(SIGTERM);
       },
       128 + kHangUp, true},
      {"memory gone", Settings("32"), false, [] { throw std::bad_alloc(); }, 14, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(true, true);
    run.Files(c.settings, Crlf({"ENTRY.ZIP", "OTHER.ZIP", kFilesLine}));
    if (c.diskFull) {
      run.fs.InjectFault("C:\\DIR.SAV", platform::MemoryOperation::kWrite, {platform::FileFailure::kNoSpace});
    }
    InterveningView view(run.Screen(), 2, c.atSecondLine);
    EXPECT_EQ(run.Go(PassOn(view)), c.status);
    ASSERT_FALSE(run.process.events.empty());
    EXPECT_EQ(run.process.events.front(), "break off");
    EXPECT_EQ(run.process.events.back(), "break restored");
    EXPECT_FALSE(run.process.BreakCheckingIsOff());
    EXPECT_EQ(run.shown.ShownAt().has_value(), c.consoleUsed);
    EXPECT_EQ(run.fs.OpenHandleCount(), 0u);
  }
}

TEST(ProgramFrame, OutOfMemoryIsReportedAsOutOfStringSpace) {
  ProgramRun run(false, false);
  run.Files(Settings("32"), Crlf({"ENTRY.ZIP", "OTHER.ZIP"}));
  InterveningView view(run.Screen(), 2, [] { throw std::bad_alloc(); });
  EXPECT_EQ(run.Go(PassOn(view)), 14);
  EXPECT_TRUE(run.process.directOutput.starts_with("\r\nOut of string space in module BRNDLW1  at address "))
      << run.process.directOutput;
  EXPECT_EQ(run.DirSav(), Crlf({"ENTRY.ZIP"}));
}

// An exception that nothing in the program throws on purpose (a fault of its
// own) still ends as every end does, files closed and the terminal put back,
// with one line on standard error instead of a report and a status of its own.
TEST(ProgramFrame, InternalErrorEndsCleanlyWithOneLineOnStandardError) {
  struct Case {
    const char* name;
    bool console;   // both sides, or both redirected
    bool diskFull;  // DIR.SAV cannot take its last block at the closing
    std::function<void()> fault;
    std::string what;  // as standard error shows it
  };
  const auto logicError = [] { throw std::logic_error("no such state"); };
  const Case cases[] = {
      {"logic_error, redirected", false, false, logicError, "no such state"},
      {"logic_error, on the console", true, false, logicError, "no such state"},
      {"what() of two lines", false, false, [] { throw std::runtime_error("first\r\nsecond"); }, "first  second"},
      {"not a std::exception", true, false, [] { throw 42; }, "an exception of unknown type"},
      {"closing fails after it", false, true, logicError, "no such state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(c.console, c.console);
    run.Files(Settings("32"), Crlf({"ENTRY.ZIP", "OTHER.ZIP", "THIRD.ZIP"}));
    if (c.diskFull) {
      run.fs.InjectFault("C:\\DIR.SAV", platform::MemoryOperation::kWrite, {platform::FileFailure::kNoSpace});
    }
    InterveningView view(run.Screen(), 2, c.fault);
    EXPECT_EQ(run.Go(PassOn(view)), 1);
    EXPECT_EQ(run.errorSink.sent, "brindlewheat: internal error: " + c.what + "\n");
    EXPECT_EQ(run.fs.OpenHandleCount(), 0u);
    if (c.diskFull) {
      // The closing's failure is reported as at every end.
      EXPECT_EQ(run.DirSav(), "");
      const Strings reports = Reports(run.process.directOutput, false);
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_TRUE(reports[0].starts_with("Disk full at ")) << reports[0];
    } else {
      // The line handed over before the fault was still in the buffer.
      EXPECT_EQ(run.DirSav(), Crlf({"ENTRY.ZIP"}));
      EXPECT_EQ(run.process.directOutput, "") << "no report";
    }
    EXPECT_EQ(run.sink.sent.find("BRNDLW1"), std::string::npos) << run.sink.sent;
    for (const std::string& row : run.shown.Screen()) EXPECT_EQ(row.find("BRNDLW1"), std::string::npos) << row;
    EXPECT_FALSE(run.Waited());
    // The Console is ended: the display's cursor shown again, or the
    // buffered standard output sent.
    if (c.console) {
      EXPECT_TRUE(run.shown.ShownAt().has_value());
    } else {
      EXPECT_NE(run.sink.sent.find("Brindlewheat v1.0"), std::string::npos) << run.sink.sent;
      EXPECT_EQ(run.sink.pending, "");
    }
    // The line comes after the Console's last output and before break
    // checking is back, as the last thing of the run.
    const std::vector<std::string>& events = run.process.events;
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"stderr write", "stderr flush", "break restored"}));
    EXPECT_FALSE(run.process.BreakCheckingIsOff());
  }
}

// A request to terminate ends the run between lines: the line under way is
// finished, every file closed as at any end, no report and no prompt.
TEST(ProgramFrame, TerminationEndsBetweenLinesWithoutReportOrPrompt) {
  ProgramRun run(true, true);
  run.Files(Settings("32"), Crlf({"ONE.ZIP", "TWO.ZIP", "THREE.ZIP", "FOUR.ZIP"}));
  InterveningView view(run.Screen(), 2, [] { RequestTermination(SIGTERM); });
  EXPECT_EQ(run.Go(PassOn(view)), 128 + SIGTERM);
  EXPECT_EQ(run.DirSav(), Crlf({"ONE.ZIP", "TWO.ZIP"}));
  EXPECT_EQ(run.process.directOutput, "");
  EXPECT_FALSE(run.Waited());
}

// Which status wins when a request to terminate comes late in a run: before
// the summary the run ends with 128 + N and shows no summary; once the summary
// is drawn the run's work is done and it keeps its own status.
TEST(ProgramFrame, ARequestBeforeTheSummaryWinsAndOneAfterItDoesNot) {
  // Does `act` right after the summary is drawn, or after the last line's
  // closing ShowLine (the files are closed by then).
  class LateView final : public StatusView {
   public:
    LateView(StatusView& inner, bool afterSummary) : inner_(inner), afterSummary_(afterSummary) {}
    void ShowFrame() override { inner_.ShowFrame(); }
    void ShowStatus(Step step) override { inner_.ShowStatus(step); }
    void ShowLine(float length, std::string_view line) override {
      inner_.ShowLine(length, line);
      if (!afterSummary_ && line.empty()) RequestTermination(SIGTERM);
    }
    void ShowDeleted(float deleted) override { inner_.ShowDeleted(deleted); }
    void ShowSummary(float read, float deleted) override {
      inner_.ShowSummary(read, deleted);
      summaries_ += 1;
      if (afterSummary_) RequestTermination(SIGTERM);
    }
    int summaries_ = 0;

   private:
    StatusView& inner_;
    bool afterSummary_;
  };
  struct Case {
    const char* name;
    bool afterSummary;
    int status;
  };
  for (const Case& c : {Case{"before the summary", false, 128 + SIGTERM}, Case{"after the summary", true, 0}}) {
    SCOPED_TRACE(c.name);
    ClearTerminationRequest();
    ProgramRun run(true, true);
    run.Files(Settings("32"), Crlf({"ONE.ZIP", "TWO.ZIP"}));
    LateView view(run.Screen(), c.afterSummary);
    EXPECT_EQ(run.Go(PassOn(view)), c.status);
    EXPECT_EQ(view.summaries_, c.afterSummary ? 1 : 0);
    EXPECT_EQ(run.DirSav(), Crlf({"ONE.ZIP", "TWO.ZIP"}));
    EXPECT_FALSE(run.Waited());
    ClearTerminationRequest();
  }
}

// A request to terminate during the run ends it as a normal end leaves the
// terminal: the cursor shown at column 1 of row 16, below the summary's row,
// where the shell's next line then stands, wherever the pass had left the
// Console's cursor and whichever signal it was.
TEST(ProgramFrame, AStopDuringTheRunLeavesTheCursorOnRow16) {
  // Passes every call on, and asks to terminate right after the line `at`
  // is shown (the empty line: the one shown after the files are closed).
  class StoppingView final : public StatusView {
   public:
    StoppingView(StatusView& inner, std::string at, int signal) : inner_(inner), at_(std::move(at)), signal_(signal) {}
    void ShowFrame() override { inner_.ShowFrame(); }
    void ShowStatus(Step step) override { inner_.ShowStatus(step); }
    void ShowLine(float length, std::string_view line) override {
      inner_.ShowLine(length, line);
      if (line == at_) RequestTermination(signal_);
    }
    void ShowDeleted(float deleted) override { inner_.ShowDeleted(deleted); }
    void ShowSummary(float read, float deleted) override { inner_.ShowSummary(read, deleted); }

   private:
    StatusView& inner_;
    std::string at_;
    int signal_;
  };
  const std::string longEntry = "LONG.ZIP " + std::string(1400, 'X');
  struct Case {
    const char* name;
    std::string at;
    int signal;
  };
  const Case cases[] = {
      {"SIGTERM at the first line", "ONE.ZIP", SIGTERM},
      {"SIGHUP at the second line", "TWO.ZIP", kHangUp},
      {"SIGTERM after a line that scrolled the screen", longEntry, SIGTERM},
      {"SIGHUP after the files were closed", "", kHangUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(true, true);
    run.Files(Settings("32"), Crlf({"ONE.ZIP", "TWO.ZIP", longEntry, "LAST.ZIP"}));
    StoppingView view(run.Screen(), c.at, c.signal);
    EXPECT_EQ(run.Go(PassOn(view)), 128 + c.signal);
    EXPECT_EQ(run.shown.ShownAt(), (CellPosition{16, 1}));
    EXPECT_FALSE(run.shown.CursorHidden());
    EXPECT_EQ(run.shown.Row(15).find("lines read"), std::string::npos) << "no summary: " << run.shown.Row(15);
    EXPECT_EQ(run.process.directOutput, "");
    EXPECT_FALSE(run.Waited());
  }
}

// The report and the key prompt bypass the Console, and their bytes are kept
// in its grid where the terminal shows them: when the screen is painted anew
// while the key is awaited (after a continue, over whatever the shell wrote),
// each report line is still whole on the row it was written to, over what the
// row showed before (the line field's row keeps the tail of a longer line).
TEST(ProgramFrame, TheReportStaysOnTheScreenWhileTheKeyIsAwaited) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool diskFull;
    std::vector<int> rows;  // the rows of the report lines and of the prompt
  };
  const Case cases[] = {
      // After ShowStatus "Checking" the cursor is at row 7: the report takes row 8.
      {"one report", {"ENTRY.ZIP", kFilesLine}, false, {8, 10}},
      {"a second report while closing", {"ENTRY.ZIP", "OTHER.ZIP", kFilesLine, "LATER.ZIP"}, true, {8, 10, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(true, true);
    run.Files(Settings("0"), Crlf(c.lines));
    if (c.diskFull) {
      run.fs.InjectFault("C:\\DIR.SAV", platform::MemoryOperation::kWrite, {platform::FileFailure::kNoSpace});
    }
    // The shell wrote over the rows of the report meanwhile.
    run.display.beforePlaced = [&run] {
      if (!run.Waited()) return;
      for (int row = 7; row <= 14; ++row) run.shown.SetRow(row, std::string(80, '$'));
    };
    EXPECT_NE(run.Go(), 0);
    ASSERT_TRUE(run.Waited());
    ASSERT_EQ(run.process.events.back(), "break restored");
    const auto wait = std::find(run.process.events.begin(), run.process.events.end(), "key wait");
    ASSERT_EQ(std::count(wait, run.process.events.end(), "cursor placed"), 1) << "one repaint during the wait";
    const std::vector<std::string>& atTheWait = run.display.placedScreens.back();
    // The lines written straight to standard output: the reports, then the prompt.
    std::vector<std::string> written;
    std::string_view rest = run.process.directOutput;
    for (std::size_t end = rest.find("\r\n"); end != std::string_view::npos; end = rest.find("\r\n")) {
      if (end != 0) written.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end + 2);
    }
    ASSERT_EQ(written.size(), c.rows.size()) << run.process.directOutput;
    EXPECT_EQ(written.back(), "Hit any key to return to system");
    // Each line is written over what its row showed: the rest of the row stays.
    const std::vector<std::string>& before = run.display.placedScreens.front();
    for (std::size_t i = 0; i < written.size(); ++i) {
      const auto row = static_cast<std::size_t>(c.rows[i] - 1);
      const std::string want = written[i] + before[row].substr(written[i].size());
      EXPECT_EQ(atTheWait[row], want) << "row " << c.rows[i];
      EXPECT_EQ(run.shown.Row(c.rows[i]), want) << "row " << c.rows[i] << " at the end";
    }
  }
}

TEST(ProgramFrame, SignalDuringTheKeyWaitEndsWithItsStatus) {
  ProgramRun run(true, true);
  run.Files("", std::nullopt);
  run.process.signalDuringKeyWait = kHangUp;
  EXPECT_EQ(run.Go(), 128 + kHangUp);
  EXPECT_TRUE(run.Waited());
  EXPECT_TRUE(run.process.directOutput.ends_with(kPrompt));
}

// The report bypasses the Console only after the Console has sent what it
// holds: the buffered standard output, or the screen as drawn with the cursor
// left where the report goes.
TEST(ProgramFrame, ConsoleIsFlushedBeforeTheReport) {
  for (const bool outputIsConsole : {false, true}) {
    SCOPED_TRACE(outputIsConsole ? "terminal" : "redirected");
    ProgramRun run(outputIsConsole, false);
    run.Files(Settings("0"), Crlf({"ENTRY.ZIP", kFilesLine}));
    run.Go();
    const std::vector<std::string>& events = run.process.events;
    const auto write = std::find(events.begin(), events.end(), "write");
    ASSERT_NE(write, events.end());
    const std::vector<std::string> before(events.begin(), write);
    if (outputIsConsole) {
      EXPECT_NE(std::find(before.begin(), before.end(), "cursor placed"), before.end());
      ASSERT_FALSE(run.display.placedScreens.empty());
      EXPECT_EQ(run.display.placedScreens.front()[5].substr(1, 16), "Action: Checking")
          << "the screen as drawn last is on show at the report";
    } else {
      // Whatever was handed to standard output has been sent before the report.
      const auto lastWrite = std::find(before.rbegin(), before.rend(), "sink write");
      const auto lastFlush = std::find(before.rbegin(), before.rend(), "sink flush");
      ASSERT_NE(lastWrite, before.rend());
      EXPECT_LT(lastFlush, lastWrite) << "buffered output still held at the report";
      EXPECT_NE(run.sink.sent.find("Brindlewheat v1.0"), std::string::npos) << run.sink.sent;
    }
  }
}

// Output still buffered at the end is sent while a closed pipe cannot yet
// kill the program, at a normal end as after a report.
TEST(ProgramFrame, BufferedStandardOutputIsSentBeforeBreakCheckingIsRestored) {
  for (const std::string column : {"32", "0"}) {
    SCOPED_TRACE("marker column " + column);
    ProgramRun run(false, false);
    run.Files(Settings(column), Crlf({"ENTRY.ZIP", kFilesLine}));
    run.Go();
    const std::vector<std::string>& events = run.process.events;
    const auto restored = std::find(events.begin(), events.end(), "break restored");
    const auto lastWrite = std::find(events.rbegin(), events.rend(), "sink write").base();
    ASSERT_NE(lastWrite, events.begin());
    EXPECT_NE(std::find(lastWrite, restored, "sink flush"), restored) << "buffered output sent too late";
    EXPECT_EQ(run.sink.pending, "");
  }
}

// Redirected, the screen's text goes out in the standard-output buffer's
// own writes: on a list of lines under 100 bytes every host write but the
// last is the 64 KB buffer filled to within 512 bytes, so that a pipe or a
// file gets a few large writes rather than one or more a line.
TEST(ProgramFrame, RedirectedOutputGoesOutInWritesOfNearly64KB) {
  testing::MemoryFiles disk;
  std::vector<std::string> lines;
  for (int i = 0; i < 3'000; ++i) {
    if (i % 7 == 3) {
      lines.push_back(kFilesLine);
    } else {
      lines.push_back("ENTRY" + std::to_string(i) + ".ZIP" + std::string(static_cast<std::size_t>(i * 37 % 86), '.'));
    }
  }
  disk.fs.AddFile("C:\\BRNDL.CFG", Settings("32"));
  disk.fs.AddFile("C:\\UPLOADS.LST", Crlf(lines));
  MemoryProcess process(false, false);
  testing::OnStream out;
  StatusScreen<StreamConsole> screen(out.console);
  platform::MemoryByteSink standardError;
  EXPECT_EQ(RunProgram({disk.files, out.console, PassOn(screen), process, out.sink, standardError, 0}), 0);
  ASSERT_GE(out.writes.size(), 3u) << "a list too short to fill the buffer twice";
  // The index of the first write under the mark, the last one's when there is none.
  const auto shortWrite = std::find_if(out.writes.begin(), out.writes.end() - 1,
                                       [](const std::string& write) { return write.size() < 65'024; });
  const std::size_t firstShort = static_cast<std::size_t>(shortWrite - out.writes.begin());
  EXPECT_EQ(firstShort, out.writes.size() - 1)
      << "host write " << firstShort + 1 << " of " << out.writes.size() << " is " << shortWrite->size() << " bytes";
  EXPECT_NE(out.writes.back().find(" 3000  lines read and  429  lines deleted."), std::string::npos)
      << "the summary goes out last";
}

// The warnings after a normal end, each on one line of its own: what was
// seen and what to change. Standard output, DIR.SAV and the status are those
// of the same run without them.
TEST(ProgramFrame, WarningsAfterANormalEndSayWhatWasSeenAndWhatToChange) {
  const std::string uploaded = kIndent31 + "Uploaded by: Ada Quill";
  const std::string files9 = kIndent31 + "Files: 9";
  const std::string lead = "brindlewheat: warning: ";
  const std::string list = Crlf({"ENTRY.ZIP", uploaded, "OTHER.ZIP", kFilesLine, files9, uploaded});
  struct Case {
    const char* what;
    std::string settings;
    std::string list;
    bool errorIsConsole;
    Strings lines;
  };
  const Case cases[] = {
      {"good settings, standard error not a terminal", Settings("32", "B"), list, false, {}},
      {"the marker column one off",
       Settings("31", "B"),
       list,
       false,
       {lead + "no line was left out, but 3 lines of 40 bytes or more that begin with 10 blanks have \"Uploaded "
               "by: \" or \"Files: \" beginning at column 32 (the marker column is 31): set line 2 of BRNDL.CFG "
               "to 32"}},
      {"only the selected marker counted",
       Settings("33", "F"),
       list,
       false,
       {lead + "no line was left out, but 1 line of 40 bytes or more that begins with 10 blanks has \"Files: \" "
               "beginning at column 32 (the marker column is 33): set line 2 of BRNDL.CFG to 32"}},
      // The first line's marker one column late was kept, the next one's was
      // left out: the column is right, and nothing is to be said.
      {"a line left out after one with its marker elsewhere",
       Settings("32", "F"),
       Crlf({"ENTRY.ZIP", std::string(32, ' ') + "Files: 14 files in this archive", kFilesLine}),
       false,
       {}},
      {"a tie goes to the smaller column",
       Settings("40", "U"),
       Crlf({std::string(34, ' ') + "Uploaded by: x", std::string(29, ' ') + "Uploaded by: y"}),
       false,
       {lead + "no line was left out, but 1 line of 40 bytes or more that begins with 10 blanks has \"Uploaded "
               "by: \" beginning at column 30 (the marker column is 40): set line 2 of BRNDL.CFG to 30"}},
      {"the marker column inside the indent",
       Settings("10.5", "B"),
       Crlf({"ENTRY.ZIP"}),
       false,
       {lead + "the marker column is 10.5, used as column 10, inside the 10 blanks that make a line indented, "
               "where no marker can begin, so no line can be left out: set line 2 of BRNDL.CFG to the column at "
               "which the markers begin (32 in most lists)"}},
      {"lines kept for being short, standard error a terminal",
       Settings("32", "B"),
       list,
       true,
       {lead + "1 line shorter than 40 bytes carries \"Uploaded by: \" or \"Files: \" at column 32 and was kept "
               "(line 5): only lines of 40 bytes or more are tested (\"Files: 1\" at column 32 ends at byte 39), "
               "and no setting changes that"}},
      {"an action of a word",
       Settings("32", "Uploaded"),
       list,
       false,
       {lead + "the marker letter in BRNDL.CFG reads \"UPLOADED\", which is neither U nor F, so lines with either "
               "marker are left out: one letter is meant, U, F, or any other letter for both"}},
      {"an action with a comment",
       Settings("32", "U  # uploads\x1B"),
       list,
       false,
       {lead + "the marker letter in BRNDL.CFG reads \"U  # UPLOADS\\x1B\", which is neither U nor F, so lines "
               "with either marker are left out: one letter is meant, U, F, or any other letter for both"}},
      {"an empty list",
       Settings("32", "B"),
       "",
       true,
       {lead + "no line was read: the list \"UPLOADS.LST\" is empty (or begins with Ctrl-Z), and so is DIR.SAV; if "
               "that is not meant, check the list's path on line 1 of BRNDL.CFG"}},
      // A comma ends an entry: one left after the column, or before the
      // letter, leaves the letter empty while the letter meant is not read.
      {"a comma after the marker column",
       "UPLOADS.LST\r\n32,\r\nU\r\n",
       list,
       false,
       {lead + "a comma ends an entry, and line 2 of BRNDL.CFG ends with one after the marker column: the marker "
               "letter became the empty rest of that line (no letter, so lines with either marker are left out), "
               "and line 3, \"U\", was not read: take that comma away"}},
      {"a comma before the marker letter",
       "UPLOADS.LST\r\n32\r\n,U\r\n",
       list,
       false,
       {lead + "a comma ends an entry, and the marker letter on line 3 of BRNDL.CFG ends at one before any letter "
               "(no letter, so lines with either marker are left out); \"U\" after it was not read: take that comma "
               "away"}},
      {"two commas after the marker column",
       "UPLOADS.LST\r\n32 , ,  u  \r\n",
       list,
       false,
       {lead + "a comma ends an entry, and the marker letter on line 2 of BRNDL.CFG ends at one before any letter "
               "(no letter, so lines with either marker are left out); \"u\" after it was not read: take that comma "
               "away"}},
      {"a comma alone on line 3, then text",
       "UPLOADS.LST\r\n32\r\n,\r\nU\r\n",
       list,
       false,
       {lead + "a comma ends an entry, and the marker letter on line 3 of BRNDL.CFG ends at one before any letter "
               "(no letter, so lines with either marker are left out); line 4, \"U\", was not read: take that comma "
               "away"}},
      // Nothing after the letter is looked at: notes on a fourth line, an
      // empty letter that no comma made, a quoted empty letter, a comma with
      // nothing behind it.
      {"notes on a fourth line", "UPLOADS.LST\r\n32\r\nB\r\nrun nightly, see the board's notes\r\n", list, false, {}},
      {"an empty third line, notes on the fourth", "UPLOADS.LST\r\n32\r\n\r\nnotes\r\n", list, false, {}},
      {"a quoted empty letter before a comma", "UPLOADS.LST\r\n32\r\n\"\",U\r\n", list, false, {}},
      {"a comma after the marker column, nothing after it", "UPLOADS.LST\r\n32,\r\n  \r\n", list, false, {}},
      {"a list with LF line ends",
       Settings("32", "B"),
       "ENTRY.ZIP\nOTHER.ZIP\n",
       false,
       {lead +
        "UPLOADS.LST holds 2 lone LFs (an LF alone ends no line); the first is in line 1, which runs on over it. "
        "Give the file CR LF line ends: " +
        LineEndFix("UPLOADS.LST")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run(false, false);
    run.process.standardErrorIsConsole = c.errorIsConsole;
    run.Files(c.settings, c.list);
    EXPECT_EQ(run.Go(), 0);
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(run.errorSink.sent, expected);
    EXPECT_EQ(testing::ForeignWords(run.errorSink.sent, testing::kBuiltForWindows), Strings{});
  }
}

// The warnings' counts never convert the marker column where the marker test
// would not: a column of 0, 0.4 or 40000 fails at the first indented line of
// 40 bytes or more, at the same call, with the lines before it (a short
// indented one with a marker at column 32 among them) in DIR.SAV; a list
// without such a line ends normally.
TEST(ProgramFrame, ColumnsThatFailStillFailAtTheFirstLongIndentedLine) {
  const std::string shortMarked = kIndent31 + "Files: 9";
  struct Case {
    std::string column;
    std::string report;
  };
  const Case cases[] = {
      {"0", "Illegal function call at 0168"}, {"0.4", "Illegal function call at 0168"}, {"40000", "Overflow at 0151"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("marker column " + c.column);
    ProgramRun failing(false, false);
    failing.Files(Settings(c.column, "B"), Crlf({"ENTRY.ZIP", shortMarked, kFilesLine, "LATER.ZIP"}));
    EXPECT_NE(failing.Go(), 0);
    EXPECT_EQ(Reports(failing.process.directOutput, false), Strings{c.report});
    EXPECT_EQ(failing.DirSav(), Crlf({"ENTRY.ZIP", shortMarked}));
    ProgramRun passing(false, false);
    passing.process.standardErrorIsConsole = true;
    passing.Files(Settings(c.column, "B"), Crlf({"ENTRY.ZIP", shortMarked}));
    EXPECT_EQ(passing.Go(), 0);
    EXPECT_EQ(passing.DirSav(), Crlf({"ENTRY.ZIP", shortMarked}));
    EXPECT_EQ(passing.errorSink.sent, "");
  }
}

// Standard output that a full disk or an I/O error refused: one line after
// the end says so, and whether the failure's report went with it; the status
// is the run's own. A sink that lost nothing gives no line.
TEST(ProgramFrame, LostStandardOutputIsNamedAfterTheEnd) {
  const std::string lead = "brindlewheat: standard output could not be written: ";
  struct Case {
    const char* what;
    std::string column;
    std::string screenLost;
    std::string reportLost;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"nothing lost", "32", "", "", 0, ""},
      {"the screen's text", "32", "No space left on device (errno 28)", "", 0,
       lead + "No space left on device (errno 28); the status screen's text was lost"},
      {"the screen's text and the report", "0", "No space left on device (errno 28)",
       "No space left on device (errno 28)", 5,
       lead + "No space left on device (errno 28); the status screen's text was lost, and the failure's report "
              "with it"},
      {"the report alone", "0", "", "Input/output error (errno 5)", 5,
       lead + "Input/output error (errno 5); the failure's report was lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run(false, false);
    run.sink.lost = c.screenLost;
    run.process.directOutputLost = c.reportLost;
    run.Files(Settings(c.column, "B"), Crlf({"ENTRY.ZIP", kFilesLine}));
    EXPECT_EQ(run.Go(), c.status);
    // After a failure its own lines come first; this one is the last.
    const std::string& errors = run.errorSink.sent;
    if (c.line.empty()) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_TRUE(errors.ends_with("\n" + c.line + "\n") || errors == c.line + "\n") << errors;
    }
  }
}

// The report starts on the row below the Console's cursor, and the Console's
// cursor follows every CR LF of the report and the prompt, never below row 24,
// so that the display's cursor is shown again below the last text.
TEST(ProgramFrame, ConsoleCursorFollowsTheReportsLineEnds) {
  struct Case {
    const char* name;
    std::string column;
    std::vector<std::string> lines;
    bool diskFull;
    bool inputIsConsole;
    CellPosition detached;
    CellPosition shown;
  };
  const std::string longEntry(1400, 'X');
  const Case cases[] = {
      // After ShowStatus "Checking" the cursor is at row 7: the report takes row 8.
      {"after a status word, with prompt", "0", {"ENTRY.ZIP", kFilesLine}, false, true, {7, 1}, {11, 1}},
      {"after a status word, no prompt", "0", {"ENTRY.ZIP", kFilesLine}, false, false, {7, 1}, {9, 1}},
      // A line of 1400 bytes leaves the cursor on row 24; the full disk comes
      // at its write, and every line end stays on row 24.
      {"at the bottom, with prompt", "32", {longEntry}, true, true, {24, 41}, {24, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(true, c.inputIsConsole);
    run.Files(Settings(c.column), Crlf(c.lines));
    if (c.diskFull) {
      run.fs.InjectFault("C:\\DIR.SAV", platform::MemoryOperation::kWrite, {platform::FileFailure::kNoSpace});
    }
    EXPECT_NE(run.Go(), 0);
    ASSERT_FALSE(run.shown.Placements().empty());
    EXPECT_EQ(run.shown.Placements().front(), c.detached) << "where the report starts";
    EXPECT_EQ(run.shown.ShownAt(), c.shown);
  }
}

// What a user or a script reads of a failure: the report names the module's
// call that was under way by its offset, the same in every run. One run for
// each call that a run can be made to fail at, on a console without the key
// prompt.
TEST(ReportOffset, EveryCallARunCanFailAtIsNamedInTheReport) {
  using platform::FileFailure;
  using platform::MemoryFileSystem;
  using platform::MemoryOperation;
  const auto inject = [](const char* path, MemoryOperation operation, FileFailure failure, std::size_t fromCall = 1) {
    return [=](MemoryFileSystem& fs) { fs.InjectFault(path, operation, {failure, fromCall}); };
  };
  const std::string oneEntry = Crlf({"ENTRY.ZIP"});
  const std::string marked = Crlf({"ENTRY.ZIP", kFilesLine});
  std::vector<std::string> entries;
  for (int i = 0; i < 20; ++i) entries.push_back("ENTRY" + std::to_string(100 + i) + ".ZIP   202574 An archive");
  const std::string twoBlocks = Crlf(entries);  // 760 bytes, so DIR.SAV writes a block during the pass
  const std::string longFirstLine = Crlf({std::string(600, 'L'), "ENTRY.ZIP"});  // read on into the second block
  struct Case {
    const char* name;
    std::string settings;  // BRNDL.CFG, none when empty
    std::optional<std::string> list;
    std::function<void(MemoryFileSystem&)> setUp;  // none when empty
    std::string report;                            // "<message> at <offset>"
  };
  const Case cases[] = {
      {"settings file missing", "", oneEntry, nullptr, "File not found at 0031"},
      {"settings end before the list path", "\x1A", oneEntry, nullptr, "Input past end of file at 0048"},
      {"settings end before the marker column", "UPLOADS.LST\r\n", oneEntry, nullptr, "Input past end of file at 005C"},
      {"settings end before the action", "UPLOADS.LST\r\n32\r\n", oneEntry, nullptr, "Input past end of file at 0071"},
      {"settings file refuses to close", Settings("32"), oneEntry,
       inject("C:\\BRNDL.CFG", MemoryOperation::kClose, FileFailure::kAccessDenied), "Path/File access error at 0097"},
      {"list missing", Settings("32"), std::nullopt, nullptr, "File not found at 00B6"},
      {"DIR.SAV locked by another program", Settings("32"), oneEntry,
       [](MemoryFileSystem& fs) {
         fs.AddFile("C:\\DIR.SAV", "old\r\n");
         fs.Lock("C:\\DIR.SAV");
       },
       "Permission denied at 00CB"},
      {"list refuses its first read, met by the test for its end", Settings("32"), oneEntry,
       inject("C:\\UPLOADS.LST", MemoryOperation::kRead, FileFailure::kAccessDenied), "Path/File access error at 00E4"},
      {"list refuses its second block inside a line", Settings("32"), longFirstLine,
       inject("C:\\UPLOADS.LST", MemoryOperation::kRead, FileFailure::kAccessDenied, 2),
       "Path/File access error at 0102"},
      {"marker column 40000, Files test", Settings("40000", "F"), marked, nullptr, "Overflow at 0151"},
      {"marker column 0, Files test", Settings("0", "F"), marked, nullptr, "Illegal function call at 0168"},
      {"marker column 40000, Uploaded test", Settings("40000", "U"), marked, nullptr, "Overflow at 019A"},
      {"marker column 0, Uploaded test", Settings("0", "U"), marked, nullptr, "Illegal function call at 01B1"},
      {"disk full at a block of DIR.SAV", Settings("32"), twoBlocks,
       inject("C:\\DIR.SAV", MemoryOperation::kWrite, FileFailure::kNoSpace), "Disk full at 01FE"},
      {"list refuses to close", Settings("32"), oneEntry,
       inject("C:\\UPLOADS.LST", MemoryOperation::kClose, FileFailure::kAccessDenied),
       "Path/File access error at 0226"},
      {"disk full at the last block of DIR.SAV, as it closes", Settings("32"), oneEntry,
       inject("C:\\DIR.SAV", MemoryOperation::kWrite, FileFailure::kNoSpace), "Disk full at 0232"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(true, false);
    run.Files(c.settings, c.list);
    if (c.setUp) c.setUp(run.fs);
    EXPECT_NE(run.Go(), 0);
    EXPECT_EQ(Reports(run.process.directOutput, false), Strings{c.report});
  }
}

// The calls that no run can make fail: printing on the screen raises nothing,
// and the placements lie on the screen, which is always 80 by 25. Their
// offsets are fixed all the same, and a failure while one is under way is
// reported with it, on either route.
TEST(ReportOffset, CallsNoRunCanFailAtKeepTheirOffsets) {
  struct Case {
    CallSite site;
    const char* offset;
  };
  const Case cases[] = {
      {CallSite::kFrameClear, "0263"},          {CallSite::kFrameTitleMove, "0272"},
      {CallSite::kFrameTitlePrint, "0283"},     {CallSite::kFrameCreditMove, "0292"},
      {CallSite::kFrameCreditPrint, "02A3"},    {CallSite::kFrameActionMove, "02B2"},
      {CallSite::kFrameActionPrint, "02C3"},    {CallSite::kFrameLengthMove, "02D2"},
      {CallSite::kFrameLengthPrint, "02E3"},    {CallSite::kFrameFoundMove, "02F2"},
      {CallSite::kFrameFoundPrint, "0303"},     {CallSite::kStatusBlankMove, "0322"},
      {CallSite::kStatusBlankPrint, "0333"},    {CallSite::kStatusWordMove, "0342"},
      {CallSite::kStatusWordPrint, "0353"},     {CallSite::kLineBlankMove, "0372"},
      {CallSite::kLineBlankPrint, "0383"},      {CallSite::kLineLengthMove, "0392"},
      {CallSite::kLineLengthPrint, "03A1"},     {CallSite::kLineTextMove, "03B0"},
      {CallSite::kLineTextPrint, "03C1"},       {CallSite::kDeletedMove, "03E0"},
      {CallSite::kDeletedPrint, "03EF"},        {CallSite::kSummaryMove, "040E"},
      {CallSite::kSummaryReadPrint, "041D"},    {CallSite::kSummaryMiddlePrint, "042E"},
      {CallSite::kSummaryDeletedPrint, "043D"}, {CallSite::kSummaryEndPrint, "044E"},
  };
  for (const bool toDisplay : {true, false}) {
    SCOPED_TRACE(toDisplay ? "display" : "redirected");
    ProgramRun run(toDisplay, false);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offset);
      NoteCall(c.site);
      std::string report;
      try {
        run.ActiveConsole().MoveCursor(0, 0);
      } catch (const RunError& error) {
        report = FatalReport(error);
      }
      EXPECT_EQ(Reports(report, false), Strings{"Illegal function call at " + std::string(c.offset)});
    }
  }
  NoteCall(CallSite::kNone);
}

}  // namespace
}  // namespace bw
