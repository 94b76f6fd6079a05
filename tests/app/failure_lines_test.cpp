#include "app/failure_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/run_error.h"
#include "fakes/memory_file_system.h"
#include "support/memory_files.h"

namespace bw {
namespace {

// The mend that the 8.3 hint offers is the host's own: a link beside the file
// on Linux, a copy or a rename (or the short name) on Windows.
std::string CutMend(const std::string& name, const std::string& cut) {
#ifdef _WIN32
  return "copy or rename \"" + name + "\" to " + cut + ", or write its own short name (dir /x shows it) in BRNDL.CFG";
#else
  return "give it that name with a link beside it: ln -s " + name + " " + cut;
#endif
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
  };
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryFiles run;
    try {
      c.fail(run);
      ADD_FAILURE() << "nothing failed";
      continue;
    } catch (const RunError& error) {
      EXPECT_EQ(FailureLines({error, std::nullopt, false, run.files.WrittenNotes()}), c.lines);
    }
    run.files.CloseAll();
  }
}

}  // namespace
}  // namespace bw
