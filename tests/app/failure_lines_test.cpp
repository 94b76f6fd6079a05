#include "app/failure_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/host_words.h"
#include "core/run_error.h"
#include "fakes/memory_file_system.h"
#include "support/foreign_words.h"
#include "support/memory_files.h"

namespace bw {
namespace {

// The mends that name a host's tools are the host's own (core/host_words.h,
// whose texts its own test checks word for word); here they are the words of
// the host these tests run on, and no line names the other host's tools.
std::string CutMend(const std::string& name, const std::string& cut) { return EightThreeNameHint(name, cut); }

// Reads the list open as `number` line by line until a line fails.
void ReadUntilAFailure(testing::MemoryFiles& run, int number) {
  std::string line;
  while (!run.files.AtEnd(number)) run.files.ReadLine(number, line);
}

using platform::Fault;
using platform::FileFailure;
using platform::MemoryOperation;

constexpr int kList = 10;
constexpr int kDirSav = 11;
constexpr const char* kDirSavPath = "C:\\DIR.SAV";

// What a person reads on standard error after a failure of the files, word
// for word: each row makes the text files fail as a run would, and the lines
// come from the failure and from what DIR.SAV was handed until then.
TEST(FailureLines, SayWhatFailedAndWhatDirSavHolds) {
  struct Case {
    const char* what;
    std::function<void(testing::MemoryFiles&)> fail;
    std::vector<std::string> lines;
    bool whileReadingSettings = false;
  };
  const auto readList = [](std::string content) {
    return [content](testing::MemoryFiles& run) {
      run.AddAndOpen("C:\\UPLOADS.LST", content, kList);
      ReadUntilAFailure(run, kList);
    };
  };
  const std::string tooLong(32767, 'x');
  const std::string tooLongHint = "brindlewheat: a line of the list may hold at most 32,766 bytes; this one begins at ";
  const auto writeAndClose = [](testing::MemoryFiles& run) {
    run.files.OpenForWriting("DIR.SAV", kDirSav);
    run.files.WriteLine(kDirSav, "ONE.ZIP");
    run.files.Close(kDirSav);
  };
  const Case cases[] = {
      // An extension of three bytes is already 8.3: nothing was cut.
      {"a missing list with an 8.3 name",
       [](testing::MemoryFiles& run) { run.files.OpenForReading("MISSING.LST", kList); },
       {"brindlewheat: the list \"MISSING.LST\" is not there"}},
      {"a missing list whose extension was cut",
       [](testing::MemoryFiles& run) { run.files.OpenForReading("MISSING.LIST", kList); },
       {"brindlewheat: the list \"MISSING.LIST\" is not there",
        "brindlewheat: \"MISSING.LIST\" became \"MISSING.LIS\" (names are cut to 8.3): " +
            CutMend("MISSING.LIST", "MISSING.LIS")}},
      {"a missing list whose name was cut",
       [](testing::MemoryFiles& run) { run.files.OpenForReading("DOWNLOADS", kList); },
       {"brindlewheat: the list \"DOWNLOADS\" is not there",
        "brindlewheat: \"DOWNLOADS\" became \"DOWNLOAD.S\" (names are cut to 8.3): " +
            CutMend("DOWNLOADS", "DOWNLOAD.S")}},
      // The old content goes only at the first block or at the closing: when
      // that cut fails, DIR.SAV still holds what it held before.
      {"the cut of DIR.SAV refused at its closing",
       [&](testing::MemoryFiles& run) {
         run.fs.AddFile(kDirSavPath, "OLD.ZIP\r\n");
         run.fs.InjectFault(kDirSavPath, MemoryOperation::kCut, Fault{FileFailure::kAccessDenied});
         writeAndClose(run);
       },
       {"brindlewheat: DIR.SAV: Path/File access error (75)",
        "brindlewheat: DIR.SAV was opened but not yet cut: it holds what it held before the run"}},
      // Cut, then written only in part.
      {"the disk full at the closing of DIR.SAV",
       [&](testing::MemoryFiles& run) {
         run.fs.InjectFault(kDirSavPath, MemoryOperation::kWrite, Fault{FileFailure::kNoSpace, 1, 3});
         writeAndClose(run);
       },
       {"brindlewheat: DIR.SAV: Disk full (61)", "brindlewheat: make room on that disk, then run again",
        "brindlewheat: DIR.SAV now holds 3 of the 9 bytes of the 1 line copied: it is cut short"}},
      // The hint for a line too long speaks of LF line ends only where the
      // line itself holds LFs; the line number counts lines as read.
      {"a line of 32,767 bytes in a CR LF list",
       readList("ok\r\n" + tooLong + "\r\nlast\r\n"),
       {"brindlewheat: line 2 of the list UPLOADS.LST is longer than 32,766 bytes",
        tooLongHint + "byte offset 4 of UPLOADS.LST (counted from 0)"}},
      {"a last line without any line end",
       readList("ok\r\n" + std::string(10, ' ') + std::string(40000, 'x')),
       {"brindlewheat: line 2 of the list UPLOADS.LST is longer than 32,766 bytes",
        tooLongHint + "byte offset 4 of UPLOADS.LST (counted from 0)"}},
      {"a long line beginning in the second block",
       readList(std::string(600, 'y') + "\r\n" + std::string(1000, 'z') + "\r\n" + tooLong + "\r\n"),
       {"brindlewheat: line 3 of the list UPLOADS.LST is longer than 32,766 bytes",
        tooLongHint + "byte offset 1604 of UPLOADS.LST (counted from 0)"}},
      {"a long line after a line with a lone LF",
       readList("a\nb\r\n" + tooLong + "\r\n"),
       {"brindlewheat: line 2 of the list UPLOADS.LST is longer than 32,766 bytes",
        tooLongHint + "byte offset 5 of UPLOADS.LST (counted from 0)"}},
      {"a list with LF line ends",
       readList("ok\r\n" +
                [] {
                  std::string lines;
                  while (lines.size() <= 32766) lines += "ENTRY.ZIP  100 a file\n";
                  return lines;
                }()),
       {"brindlewheat: line 2 of the list UPLOADS.LST is longer than 32,766 bytes",
        "brindlewheat: it has LF line ends, which read as one line; give it CR LF line ends: " +
            LineEndFix("UPLOADS.LST")}},
      {"BRNDL.CFG with LF line ends",
       [](testing::MemoryFiles& run) {
         run.AddAndOpen("C:\\BRNDL.CFG", "UPLOADS.LST\n32\nU\n", kList);
         std::string line;
         run.files.ReadLine(kList, line);
         run.files.ReadNumberItem(kList);
       },
       {"brindlewheat: line 1 of BRNDL.CFG ends with LF alone, which ends no line: entry 1 (the list's path) ran on "
        "over the rest of the file, and entry 2 (the marker column) met its end",
        "brindlewheat: give it CR LF line ends: " + LineEndFix("BRNDL.CFG")},
       true},
      {"a byte-order mark before the list's path",
       [](testing::MemoryFiles& run) { run.files.OpenForReading("\xEF\xBB\xBFUPLOADS.LST", kList); },
       {"brindlewheat: the list's path in BRNDL.CFG is no DOS file name: the path begins with EF BB BF, a UTF-8 "
        "byte-order mark, which becomes part of the name \"\\xEF\\xBB\\xBFUPLOADS.LST\"",
        "brindlewheat: save BRNDL.CFG without a byte-order mark" + std::string(ByteOrderMarkFix())}},
      {"a drive that does not exist, from its root",
       [](testing::MemoryFiles& run) { run.files.OpenForReading("Q:\\UPLOADS.LST", kList); },
       {"brindlewheat: the list's path \"Q:\\UPLOADS.LST\" names a drive that does not exist: " + NoSuchDrive("Q:"),
        "brindlewheat: " + std::string(OtherDriveHint())}},
      {"a drive that does not exist, from its current directory",
       [](testing::MemoryFiles& run) { run.files.OpenForReading("Q:UPLOADS.LST", kList); },
       {"brindlewheat: the list's path in BRNDL.CFG names another drive: there is " + NoSuchDrive("Q:"),
        "brindlewheat: " + std::string(OtherDriveHint())}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryFiles run;
    try {
      c.fail(run);
      ADD_FAILURE() << "nothing failed";
      continue;
    } catch (const RunError& error) {
      const std::vector<std::string> lines =
          FailureLines({error, std::nullopt, c.whileReadingSettings, run.files.WrittenNotes()});
      EXPECT_EQ(lines, c.lines);
      for (const std::string& line : lines) {
        EXPECT_EQ(testing::ForeignWords(line, testing::kBuiltForWindows), std::vector<std::string>{}) << line;
      }
    }
    run.files.CloseAll();
  }
}

}  // namespace
}  // namespace bw
