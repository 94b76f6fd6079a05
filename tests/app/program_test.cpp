#include "app/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/fatal_report.h"
#include "core/call_site.h"
#include "core/run_error.h"
#include "core/termination.h"
#include "display/display.h"
#include "fakes/memory_file_system.h"
#include "fakes/memory_process.h"
#include "screen/console.h"
#include "screen/status_screen.h"
#include "support/memory_files.h"
#include "support/report_lines.h"
#include "textfile/text_files.h"

namespace bw {
namespace {

// The frame only passes the number on; Windows's <csignal> has no SIGHUP.
constexpr int kHangUp = 1;

using platform::CellPosition;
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

// A display that keeps only what the frame's steps leave on it, and notes the
// moments that matter for the report's order into the process's event list.
class NotingDisplay final : public platform::Display {
 public:
  NotingDisplay(std::vector<std::string>& events, int columns, int rows)
      : events_(events), columns_(columns), rows_(rows) {}
  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  CellPosition StartCursor() const override { return {1, 1}; }
  void WriteCells(int, int, const char*, std::size_t) override {}
  void ClearRows(int, int) override {}
  void ScrollUp(int, int) override {}
  void Bell() override {}
  void HideCursor() override {}
  void ShowCursor(CellPosition position) override {
    shownAt = position;
    events_.push_back("cursor shown");
  }
  void Flush() override {}
  void Detach(CellPosition position) override {
    detachedAt = position;
    events_.push_back("detach");
  }

  std::optional<CellPosition> shownAt;
  std::optional<CellPosition> detachedAt;

 private:
  std::vector<std::string>& events_;
  int columns_;
  int rows_;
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
  void Flush() override {
    if (pending.empty()) return;
    sent += pending;
    pending.clear();
    events_.push_back(name_ + " flush");
  }

  std::string pending;
  std::string sent;

 private:
  std::vector<std::string>& events_;
  std::string name_;
};

// One run of the whole program over an in-memory directory, with the console
// sides and the size of the display chosen by the test.
struct ProgramRun : testing::MemoryFiles {
  ProgramRun(bool outputIsConsole, bool inputIsConsole, int columns = 80, int rows = 25)
      : process(outputIsConsole, inputIsConsole),
        display(process.events, columns, rows),
        console(display, sink, outputIsConsole) {}

  void Files(const std::string& settings, const std::optional<std::string>& list) {
    if (!settings.empty()) fs.AddFile("C:\\BRNDL.CFG", settings);
    if (list) fs.AddFile("C:\\UPLOADS.LST", *list);
  }

  int Go(StatusView* view = nullptr) {
    ClearTerminationRequest();
    status = RunProgram({files, console, view != nullptr ? *view : screen, process, sink, errorSink, 0});
    ClearTerminationRequest();
    return status;
  }

  std::optional<std::string> DirSav() const { return fs.Content("C:\\DIR.SAV"); }
  bool Waited() const { return std::count(process.events.begin(), process.events.end(), "key wait") > 0; }

  MemoryProcess process;
  NotingDisplay display;
  NotingSink sink{process.events};
  NotingSink errorSink{process.events, "stderr"};
  Console console;
  StatusScreen screen{console};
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
  EXPECT_FALSE(run.display.shownAt.has_value()) << "an unused Console is not ended";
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
      // ended Console, so that they stand below both.
      const std::vector<std::string> tail(run.process.events.end() - 7, run.process.events.end());
      EXPECT_EQ(tail, (std::vector<std::string>{"pause", "key wait", "write", "cursor shown", "stderr write",
                                                "stderr flush", "break restored"}));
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
    InterveningView view(run.screen, 2, c.atSecondLine);
    EXPECT_EQ(run.Go(&view), c.status);
    ASSERT_FALSE(run.process.events.empty());
    EXPECT_EQ(run.process.events.front(), "break off");
    EXPECT_EQ(run.process.events.back(), "break restored");
    EXPECT_FALSE(run.process.BreakCheckingIsOff());
    EXPECT_EQ(run.display.shownAt.has_value(), c.consoleUsed);
    EXPECT_EQ(run.fs.OpenHandleCount(), 0u);
  }
}

TEST(ProgramFrame, OutOfMemoryIsReportedAsOutOfStringSpace) {
  ProgramRun run(false, false);
  run.Files(Settings("32"), Crlf({"ENTRY.ZIP", "OTHER.ZIP"}));
  InterveningView view(run.screen, 2, [] { throw std::bad_alloc(); });
  EXPECT_EQ(run.Go(&view), 14);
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
    InterveningView view(run.screen, 2, c.fault);
    EXPECT_EQ(run.Go(&view), 1);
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
    EXPECT_FALSE(run.Waited());
    EXPECT_TRUE(run.display.shownAt.has_value()) << "the Console is ended";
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
  InterveningView view(run.screen, 2, [] { RequestTermination(SIGTERM); });
  EXPECT_EQ(run.Go(&view), 128 + SIGTERM);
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
    LateView view(run.screen, c.afterSummary);
    EXPECT_EQ(run.Go(&view), c.status);
    EXPECT_EQ(view.summaries_, c.afterSummary ? 1 : 0);
    EXPECT_EQ(run.DirSav(), Crlf({"ONE.ZIP", "TWO.ZIP"}));
    EXPECT_FALSE(run.Waited());
    ClearTerminationRequest();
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
// holds: the buffered standard output, or the pending frame with the cursor.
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
      EXPECT_NE(std::find(before.begin(), before.end(), "detach"), before.end());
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
    EXPECT_EQ(run.display.detachedAt, c.detached);
    EXPECT_EQ(run.display.shownAt, c.shown);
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
    int columns = 80;
    int rows = 25;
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
      // The screen laid out for 80 by 25 on smaller consoles: the first
      // placement that leaves the screen fails.
      {"2 rows: the title", Settings("32"), oneEntry, nullptr, "Illegal function call at 0272", 80, 2},
      {"3 rows: the credit", Settings("32"), oneEntry, nullptr, "Illegal function call at 0292", 80, 3},
      {"5 rows: the Action label", Settings("32"), oneEntry, nullptr, "Illegal function call at 02B2", 80, 5},
      {"40 columns: the Found label", Settings("32"), oneEntry, nullptr, "Illegal function call at 02F2", 40, 25},
      {"7 rows: the line", Settings("32"), oneEntry, nullptr, "Illegal function call at 0372", 80, 7},
      {"66 columns: the count of lines left out", Settings("32", "F"), marked, nullptr, "Illegal function call at 03E0",
       66, 25},
      {"14 rows: the summary", Settings("32"), oneEntry, nullptr, "Illegal function call at 040E", 80, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(true, false, c.columns, c.rows);
    run.Files(c.settings, c.list);
    if (c.setUp) c.setUp(run.fs);
    EXPECT_NE(run.Go(), 0);
    EXPECT_EQ(Reports(run.process.directOutput, false), Strings{c.report});
  }
}

// The calls that no run can make fail: printing on the screen raises nothing,
// and each of these placements lies on a row and a column that an earlier one
// has already reached. Their offsets are fixed all the same, and a failure
// while one is under way is reported with it.
TEST(ReportOffset, CallsNoRunCanFailAtKeepTheirOffsets) {
  struct Case {
    CallSite site;
    const char* offset;
  };
  const Case cases[] = {
      {CallSite::kFrameClear, "0263"},         {CallSite::kFrameTitlePrint, "0283"},
      {CallSite::kFrameCreditPrint, "02A3"},   {CallSite::kFrameActionPrint, "02C3"},
      {CallSite::kFrameLengthMove, "02D2"},    {CallSite::kFrameLengthPrint, "02E3"},
      {CallSite::kFrameFoundPrint, "0303"},    {CallSite::kStatusBlankMove, "0322"},
      {CallSite::kStatusBlankPrint, "0333"},   {CallSite::kStatusWordMove, "0342"},
      {CallSite::kStatusWordPrint, "0353"},    {CallSite::kLineBlankPrint, "0383"},
      {CallSite::kLineLengthMove, "0392"},     {CallSite::kLineLengthPrint, "03A1"},
      {CallSite::kLineTextMove, "03B0"},       {CallSite::kLineTextPrint, "03C1"},
      {CallSite::kDeletedPrint, "03EF"},       {CallSite::kSummaryReadPrint, "041D"},
      {CallSite::kSummaryMiddlePrint, "042E"}, {CallSite::kSummaryDeletedPrint, "043D"},
      {CallSite::kSummaryEndPrint, "044E"},
  };
  std::vector<std::string> events;
  NotingDisplay display(events, 80, 25);
  NotingSink sink(events);
  Console console(display, sink, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    NoteCall(c.site);
    std::string report;
    try {
      console.MoveCursor(0, 0);
    } catch (const RunError& error) {
      report = FatalReport(error);
    }
    EXPECT_EQ(Reports(report, false), Strings{"Illegal function call at " + std::string(c.offset)});
  }
  NoteCall(CallSite::kNone);
}

}  // namespace
}  // namespace bw
