/*
 * Runs the stripping pass over files held in memory and checks the DIR.SAV it leaves, the calls
 * its status view recorded, the counts, the sightings and the code of an error that ended it. A
 * test builds a PassRun from settings text and an optional list, may add files, a link or faults
 * to its file system, and then calls Go. Results are read after Go, since closing the files is
 * what brings buffered lines to DIR.SAV. One test runs the pass without that closing, to look at
 * the state in between.
 */
#include "run/stripping_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "fakes/recording_status_view.h"
#include "support/memory_files.h"
#include "support/run_error_code.h"
#include "textfile/text_files.h"

namespace bw {
namespace {

using testing::RunErrorCode;
using Words = std::vector<std::string>;

// The byte after these 31 blanks is at column 32, the column most settings here name. "Files: 14"
// behind them makes 31 + 9 = 40 bytes, the shortest length at which a marked line is left out.
const std::string kIndent31(31, ' ');

// The last line gets its line end too, so no lines give an empty text while one empty line gives
// "\r\n". The tests need the two kept apart.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// One run of the pass over an in-memory directory, closed at the end as the
// program's common end would.
struct PassRun : testing::MemoryFiles {
  // Empty settings mean that BRNDL.CFG does not exist, and no list means that no list file exists.
  // An empty list text, by contrast, makes a file of no bytes.
  explicit PassRun(const std::string& settings, std::optional<std::string> list = std::nullopt,
                   const std::string& listName = "C:\\UPLOADS.LST") {
    if (!settings.empty()) fs.AddFile("C:\\BRNDL.CFG", settings);
    if (list) fs.AddFile(listName, *list);
  }
  // Gives 0 when the pass raised nothing. The closing also follows a failed pass, so lines written
  // before the error can still be checked. It stands outside RunErrorCode: an error raised by the
  // closing itself would not become a code here.
  int Go() {
    code = RunErrorCode([&] { RunStrippingPassOnly(); });
    files.CloseAll();
    return code;
  }
  // The pass alone, leaving open what it leaves open.
  void RunStrippingPassOnly() { counts = RunStrippingPass(files, view, sightings); }
  // Nothing when DIR.SAV does not exist, an empty text when it exists without bytes. Tests of a
  // failed start tell the two apart.
  std::optional<std::string> Output() const { return fs.Content("C:\\DIR.SAV"); }

  RecordingStatusView view;
  PassSightings sightings;
  // Assigned when the pass returns, so after an error it still holds its initial value. The
  // sightings are handed over by reference instead.
  PassCounts counts;
  int code = 0;
};

// The three lines in the order list path, column, action. The column is text so that a case can
// give "11.5" or "40000" as a settings file would.
std::string Settings(const std::string& column, const std::string& action) {
  return "UPLOADS.LST\r\n" + column + "\r\n" + action + "\r\n";
}

// Each list holds one line, so the words, the output and the counts all belong to it. "Checking"
// appears once the first 10 bytes are blanks. To be left out, the line also needs 40 bytes and a
// whole selected marker at the column: "Files: x" makes 31 + 8 = 39 bytes and is copied, "Files:
// 14" makes 40 and is not.
TEST(StrippingPass, DecisionForEachKindOfLine) {
  struct Case {
    const char* name;
    std::string line;
    Words words;
    bool copied;
  };
  const Words copiedPlain{"Reading", "Writing"};
  const Words copiedChecked{"Reading", "Checking", "Writing"};
  const Case cases[] = {
      {"entry line", "PKZ204G.EXE    202574 02-01-93 PKZIP", copiedPlain, true},
      {"empty line", "", copiedPlain, true},
      {"fewer than 10 blanks", "         ", copiedPlain, true},
      {"exactly 10 blanks", "          ", copiedChecked, true},
      {"tab among the first 10 bytes", "\t" + std::string(30, ' ') + "Files: 14", copiedPlain, true},
      {"indented, shorter than 40", kIndent31 + "Files: ", copiedChecked, true},
      {"39 bytes with the marker", kIndent31 + "Files: x", copiedChecked, true},
      {"indented, no marker", kIndent31 + "Self-extracting archive", copiedChecked, true},
      {"Files marker", kIndent31 + "Files: 14", {"Reading", "Checking", "Type 1"}, false},
      {"Uploaded by marker", kIndent31 + "Uploaded by: Sysop", {"Reading", "Checking", "Type 2"}, false},
      {"marker with a small letter", kIndent31 + "uploaded by: Sysop", copiedChecked, true},
      {"marker without its blank", kIndent31 + "Files:14 archives", copiedChecked, true},
      {"marker one column late", kIndent31 + " Uploaded by: Sysop", copiedChecked, true},
      {"marker one column early", std::string(30, ' ') + "Uploaded by: Sysop", copiedChecked, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassRun run(Settings("32", ""), Crlf({c.line}));
    ASSERT_EQ(run.Go(), 0);
    EXPECT_EQ(run.view.StatusWords(), c.words);
    // A line left out still leaves a DIR.SAV, an empty one, so the expected value is an empty text
    // and not a missing file.
    EXPECT_EQ(run.Output(), c.copied ? Crlf({c.line}) : "");
    EXPECT_EQ(run.counts.linesRead, 1.0f);
    EXPECT_EQ(run.counts.linesDeleted, c.copied ? 0.0f : 1.0f);
  }
}

TEST(StrippingPass, ShowsEveryStepInOrder) {
  const std::string entry = "ARJ241A.EXE    215142 03-04-94 ARJ";
  const std::string uploaded = kIndent31 + "Uploaded by: Mike";
  PassRun run(Settings("32", "u"), Crlf({entry, uploaded}));
  ASSERT_EQ(run.Go(), 0);
  // The number after "line" is the line's length: 34 for the entry, 31 + 17 = 48 for the marked
  // line. The text is shown before "Checking", so a line that is then left out has been on the
  // screen too. The summary gives lines read, then lines deleted.
  const Words expected{
      "frame",           "status Reading", "line 34 " + entry,
      "status Writing",  "status Reading", "line 48 " + uploaded,
      "status Checking", "status Type 2",  "deleted 1",
      "line 48 ",  // the finish shows an empty line with the last length
      "summary 2 1",
  };
  EXPECT_EQ(run.view.calls, expected);
}

// U in either case takes out the "Uploaded by" lines alone, and F the "Files" lines alone. Other
// actions take out both, among them "UF", an empty one, and a quoted U with a blank behind it.
TEST(StrippingPass, ActionSelectsTheMarkers) {
  const std::string files = kIndent31 + "Files: 14";
  const std::string uploaded = kIndent31 + "Uploaded by: Sysop";
  const std::string list = Crlf({"A", files, "B", uploaded});
  struct Case {
    std::string action;
    std::string output;
  };
  const Case cases[] = {
      {"U", Crlf({"A", files, "B"})}, {"u", Crlf({"A", files, "B"})}, {"F", Crlf({"A", "B", uploaded})},
      {"X", Crlf({"A", "B"})},        {"UF", Crlf({"A", "B"})},       {"", Crlf({"A", "B"})},
      {"\"U \"", Crlf({"A", "B"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    PassRun run(Settings("32", c.action), list);
    ASSERT_EQ(run.Go(), 0);
    EXPECT_EQ(run.Output(), c.output);
  }
}

TEST(StrippingPass, MarkerColumnIsRoundedHalfToEven) {
  // "Uploaded by: " ending exactly at byte 40 when it starts at column 28.
  const std::string at28 = std::string(27, ' ') + "Uploaded by: ";
  // This line and the next are 42 and 45 bytes long, past the 40 byte limit, so the column alone
  // decides their cases.
  const std::string at12 = std::string(11, ' ') + "Uploaded by: Sysop of the board";
  const std::string at11 = std::string(10, ' ') + "Uploaded by: Sysop of the board....";
  struct Case {
    const char* column;
    std::string line;
    bool leftOut;
  };
  // The halves are chosen so that rounding up would show: 12.5 goes to 12 and finds the marker
  // there, where 13 would miss it, and 10.5 goes to 10 and misses the marker at 11, where 11 would
  // find it. 12.6 goes to 13 and misses.
  const Case cases[] = {
      {"28", at28, true},
      {"28", at28.substr(0, 39), false},
      {"28", " " + at28, false},
      {"11.5", at12, true},
      {"12.5", at12, true},
      {"12.6", at12, false},
      // Columns 1 to 10 lie inside the indent, so nothing there ever matches.
      {"10.5", at11, false},
      {"1", at11, false},
      {"11", at11, true},
      {"10", std::string(10, ' ') + "Files: " + std::string(30, 'x'), false},
      {"11", std::string(10, ' ') + "Files: " + std::string(30, 'x'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " [" + c.line + "]");
    PassRun run(Settings(c.column, ""), Crlf({c.line}));
    ASSERT_EQ(run.Go(), 0);
    EXPECT_EQ(run.Output(), c.leftOut ? "" : Crlf({c.line}));
  }
}

TEST(StrippingPass, UnusableColumnFailsOnlyAtTheFirstMarkerTest) {
  const std::string tested = kIndent31 + "Self-extracting archive";
  struct Case {
    const char* column;
    int code;
  };
  // Code 5 stands for a column that converts but lies below 1, as 0.4 does by rounding to 0. Code
  // 6 stands for one outside sixteen bits, as 32767.5 is by rounding to 32768.
  const Case cases[] = {{"0", 5}, {"0.4", 5}, {"-3", 5}, {"40000", 6}, {"32767.5", 6}, {"-32769", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // Lines that reach no marker test pass; the first that does ends the run,
    // and what was handed to WriteLine before it reaches DIR.SAV at the end.
    PassRun run(Settings(c.column, ""), Crlf({"A", "          short", tested, "B"}));
    EXPECT_EQ(run.Go(), c.code);
    EXPECT_EQ(run.Output(), Crlf({"A", "          short"}));
    // The error comes after the indent was recognised and before a "Type" or "Writing" word for
    // that line.
    EXPECT_EQ(run.view.calls.back(), "status Checking");

    // The same column with the tested line taken away: the run ends normally, so the column is not
    // refused at the start. The short line has its 10 blanks but just 15 bytes, too few for a
    // marker test.
    PassRun untested(Settings(c.column, ""), Crlf({"A", "          short"}));
    EXPECT_EQ(untested.Go(), 0);
  }
}

// Without a line there is no "Reading", yet the finish still shows its empty line, with length 0,
// and the summary.
TEST(StrippingPass, EmptyListGivesAnEmptyDirSav) {
  PassRun run(Settings("32", "u"), "");
  ASSERT_EQ(run.Go(), 0);
  EXPECT_EQ(run.Output(), "");
  EXPECT_EQ(run.view.calls, (Words{"frame", "line 0 ", "summary 0 0"}));
}

TEST(StrippingPass, ListWithoutIndentedLinesIsCopiedWhole) {
  // The blank after \xfe ends the escape; without it the b of "bytes" would be read as a further
  // hex digit.
  const std::vector<std::string> lines{"ONE.ZIP 1 text", "", "TWO.ZIP 2 text", "\xff\xfe bytes kept as they are"};
  PassRun run(Settings("32", ""), Crlf(lines));
  ASSERT_EQ(run.Go(), 0);
  EXPECT_EQ(run.Output(), Crlf(lines));
  EXPECT_EQ(run.counts.linesRead, 4.0f);
  EXPECT_EQ(run.counts.linesDeleted, 0.0f);
}

// A line feed without a carriage return does not end a line; it is kept as a byte of it. Were it
// an end, the first list would have two lines and its unmarked second one would be copied. In the
// second list the whole text is one line, so the copy gains a single "\r\n" behind its last line
// feed.
TEST(StrippingPass, LoneLineFeedListIsOneLine) {
  const std::string body = kIndent31 + "Uploaded by: a\n" + kIndent31 + "more\n";
  {
    PassRun run(Settings("32", ""), body);
    ASSERT_EQ(run.Go(), 0);
    EXPECT_EQ(run.counts.linesRead, 1.0f);
    EXPECT_EQ(run.Output(), "") << "left out whole: indented, with the marker at column 32";
  }
  {
    PassRun run(Settings("32", ""), "ENTRY.ZIP\nnext\n");
    ASSERT_EQ(run.Go(), 0);
    EXPECT_EQ(run.Output(), "ENTRY.ZIP\nnext\n\r\n");
  }
}

// Pins the order of the start by what each failure leaves behind: the settings are read, the frame
// is drawn, the list is opened, and DIR.SAV is replaced after that.
TEST(StrippingPass, StartUpOrder) {
  {
    SCOPED_TRACE("settings missing: nothing is drawn");
    PassRun run("", Crlf({"A"}));
    EXPECT_EQ(run.Go(), 53);
    EXPECT_TRUE(run.view.calls.empty());
    EXPECT_FALSE(run.Output());
  }
  {
    SCOPED_TRACE("list missing: the frame is shown, DIR.SAV untouched");
    PassRun run(Settings("32", "u"));
    // An old DIR.SAV that survives shows that a missing list is noticed before the output file is
    // emptied.
    run.fs.AddFile("C:\\DIR.SAV", "old\r\n");
    EXPECT_EQ(run.Go(), 53);
    EXPECT_EQ(run.view.calls, Words{"frame"});
    EXPECT_EQ(run.Output(), "old\r\n");
  }
  {
    SCOPED_TRACE("empty list path");
    PassRun run("\r\n32\r\nu\r\n");
    EXPECT_EQ(run.Go(), 52);
    EXPECT_EQ(run.view.calls, Words{"frame"});
  }
}

// Opening DIR.SAV for output empties it, so a list that is the same file would be lost before its
// first line was read. The spellings vary in case, drive and directory but all reach one file.
TEST(StrippingPass, ListNamedDirSavIsRefusedUnchanged) {
  for (const char* listPath : {"dir.sav", "DIR.SAV", ".\\Dir.Sav", "C:\\DIR.SAV", "c:dir.sav"}) {
    SCOPED_TRACE(listPath);
    PassRun run(std::string(listPath) + "\r\n32\r\nu\r\n", Crlf({"A", "B"}), "C:\\DIR.SAV");
    EXPECT_EQ(run.Go(), 55);
    EXPECT_EQ(run.Output(), Crlf({"A", "B"}));
    EXPECT_EQ(run.fs.Activity("C:\\DIR.SAV").readSizes.size(), 0u) << "no line is read";
    EXPECT_EQ(run.view.calls, Words{"frame"});
  }
}

// Here the two names differ, so comparing paths would not notice that both lead to the same file.
TEST(StrippingPass, ListReachedThroughAnotherNameOfDirSavIsRefused) {
  PassRun run(Settings("32", "u"));
  run.fs.AddFile("C:\\DIR.SAV", "A\r\n");
  run.fs.AddLink("C:\\UPLOADS.LST", "C:\\DIR.SAV");
  EXPECT_EQ(run.Go(), 55);
  EXPECT_EQ(run.Output(), "A\r\n");
}

TEST(StrippingPass, FinishClosesTheListThenDirSavBeforeShowingTheSummary) {
  // Both closings refused, each with its own code: the first one tried ends the run.
  PassRun run(Settings("32", "u"), Crlf({"A"}));
  run.fs.InjectFault("C:\\UPLOADS.LST", platform::MemoryOperation::kClose, {platform::FileFailure::kLocked});
  run.fs.InjectFault("C:\\DIR.SAV", platform::MemoryOperation::kClose, {platform::FileFailure::kAccessDenied});
  // Go is not used, because its closing would run into the second fault outside RunErrorCode. Code
  // 70 belongs to the locked list and 75 to DIR.SAV, so the code tells which was closed first.
  EXPECT_EQ(RunErrorCode([&] { run.RunStrippingPassOnly(); }), 70);
  EXPECT_TRUE(run.files.IsOpen(11)) << "DIR.SAV is closed after the list";
  EXPECT_EQ(run.Output(), "") << "its line is still in the buffer";
  EXPECT_EQ(run.view.calls.back(), "status Writing") << "no last line and no summary before the closings";
  // The refused closing reports its error, yet the buffered line has reached the file by then.
  EXPECT_EQ(RunErrorCode([&] { run.files.CloseAll(); }), 75);
  EXPECT_EQ(run.Output(), "A\r\n");
}

TEST(StrippingPass, OldDirSavIsReplaced) {
  PassRun run(Settings("32", "u"), Crlf({"NEW"}));
  // Far longer than the 5 new bytes, so writing over the old content without cutting it off would
  // leave a tail of x.
  run.fs.AddFile("C:\\DIR.SAV", std::string(5000, 'x'));
  ASSERT_EQ(run.Go(), 0);
  EXPECT_EQ(run.Output(), "NEW\r\n");
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The column of each tallied first marker, with its count, as "column:count".
std::vector<std::string> Tally(const PassSightings& sightings) {
  std::vector<std::string> tally;
  // The index is the column itself, so the entries come out in ascending order of column, and
  // columns without a count are left out.
  for (std::size_t column = 0; column < sightings.FirstMarkerColumns().size(); ++column) {
    const std::uint64_t count = sightings.FirstMarkerColumns()[column];
    if (count != 0) tally.push_back(std::to_string(column) + ":" + std::to_string(count));
  }
  return tally;
}

// What the pass sees for the warnings, on indented lines only: lines of 40
// bytes or more kept are tallied by the column of their first selected
// marker until a line is left out; lines shorter than 40 bytes that carry a
// selected marker at the column are counted with the number of the first.
// None of it changes DIR.SAV or the counts.
TEST(StrippingPass, SeesMarkersElsewhereAndShortLinesOnIndentedLinesOnly) {
  const std::string uploaded32 = kIndent31 + "Uploaded by: Ada Quill";
  const std::string files32 = kIndent31 + "Files: 14";      // 40 bytes
  const std::string files32Short = kIndent31 + "Files: 9";  // 39 bytes
  // 19 + 24 = 43 bytes, long enough to be tallied, with its marker at column 20.
  const std::string uploaded20 = std::string(19, ' ') + "Uploaded by: Nell Varick";
  const std::string notIndented = "Files: 1 and Uploaded by: nobody, at column 1";
  const std::string description = kIndent31 + "A description without a marker";
  struct Case {
    const char* what;
    std::string settings;
    std::vector<std::string> lines;
    float deleted;
    std::vector<std::string> tally;
    std::uint64_t shortLines;
    // Counted from 1 over all lines of the list, indented or not; 0 when there was no such line.
    std::uint64_t firstShortLine;
  };
  const Case cases[] = {
      {"column one off, both markers",
       Settings("31", "B"),
       {notIndented, uploaded32, description, files32, uploaded20, files32Short},
       0,
       {"20:1", "32:2"},
       0,
       0},
      {"only the selected marker", Settings("31", "F"), {uploaded32, files32, uploaded20}, 0, {"32:1"}, 0, 0},
      {"a short line at the column, and the tally after the first left out",
       Settings("32", "B"),
       {uploaded20, description, files32Short, uploaded32, uploaded20, files32Short},
       1,
       {"20:1"},
       2,
       3},
      {"a short line of the marker not selected", Settings("32", "U"), {files32Short, uploaded32}, 1, {}, 0, 0},
      {"the column inside the indent", Settings("5", "B"), {files32Short, files32}, 0, {"32:1"}, 0, 0},
      {"a column that does not convert", Settings("40000", "B"), {files32Short}, 0, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PassRun run(c.settings, Crlf(c.lines));
    ASSERT_EQ(run.Go(), 0);
    EXPECT_EQ(run.counts.linesDeleted, c.deleted);
    EXPECT_EQ(Tally(run.sightings), c.tally);
    EXPECT_EQ(run.sightings.ShortMarkedLines(), c.shortLines);
    EXPECT_EQ(run.sightings.FirstShortMarkedLine(), c.firstShortLine);
  }
}

}  // namespace
}  // namespace bw
