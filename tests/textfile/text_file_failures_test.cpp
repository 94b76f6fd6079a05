// Every refusal of the file system, as the text-file layer reports it, and
// what holds afterwards: which numbers are still open, what the files hold,
// and that each file was closed at the system exactly once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "support/memory_files.h"
#include "support/run_error_code.h"
#include "textfile/text_files.h"

namespace bw {
namespace {

using platform::Fault;
using platform::FileFailure;
using platform::MemoryFileSystem;
using platform::MemoryOperation;
using testing::MemoryFiles;
using testing::RunErrorCode;

// Full paths as the fake file system keeps them. The tests mostly open by the plain name,
// "DIR.SAV" for instance, and then look at the fake under the full path. No test adds kNew
// beforehand, so opening NEW.TXT for writing has to go through creation.
constexpr const char* kSettings = "C:\\BRNDL.CFG";
constexpr const char* kList = "C:\\UPLOADS.LST";
constexpr const char* kSave = "C:\\DIR.SAV";
constexpr const char* kNew = "C:\\NEW.TXT";
// The order of the numbers matters to CloseAll, which takes the lower one first. In the opening
// test number 10 holds BRNDL.CFG instead of the list.
constexpr int kListNumber = 10;
constexpr int kSaveNumber = 11;

// Shows whether a failure came before or after the cut: a DIR.SAV that still equals this was not
// cut, an empty one was cut but received nothing.
const std::string kOldSave = "old content of DIR.SAV\r\n";

// 120 lines of 10 bytes with their CR LF: 1,200 bytes, so a block of 512 ends
// inside the 52nd line.
std::string ListContent() {
  std::string content;
  for (int i = 0; i < 120; ++i) {
    const std::string number = std::to_string(1000 + i).substr(1);
    content += "line " + number + "\r\n";
  }
  return content;
}

// 30 lines of 40 bytes, 1,260 bytes with their line ends: two full blocks go
// out during WriteLine and 236 bytes at Close.
std::vector<std::string> OutputLines() {
  std::vector<std::string> lines;
  // 12 bytes of text, 3 digits and 25 dots make 40, or 42 with the line end. The number starts at
  // 100 so that its width stays at three digits.
  for (int i = 0; i < 30; ++i) lines.push_back("output line " + std::to_string(100 + i) + std::string(25, '.'));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return joined;
}

// The failures of the disk itself, which give their code in every operation.
struct DiskFailure {
  const char* name;
  FileFailure failure;
  int code;
};

// The case builders for opening, reading, writing and closing each loop over this table, so a new
// row here is tried in all four tests.
const DiskFailure kDiskFailures[] = {
    {"write-protected", FileFailure::kWriteProtected, 70}, {"not ready", FileFailure::kNotReady, 71},
    {"unknown medium", FileFailure::kUnknownMedium, 72},   {"write fault", FileFailure::kWriteFault, 25},
    {"no such drive unit", FileFailure::kNoDevice, 68},    {"device error", FileFailure::kDeviceError, 57},
};

using SetUp = std::function<void(MemoryFileSystem&)>;

// Packs a fault into a step that the test runs later, on its own fresh file system. The closure
// keeps the path as a pointer, so the text must outlive it, as the constants above do. In a Fault
// the second value is the call that is refused, the first if left out, and the third is how many
// bytes still get through.
SetUp Inject(const char* path, MemoryOperation operation, Fault fault) {
  return [=](MemoryFileSystem& fs) { fs.InjectFault(path, operation, fault); };
}

// ---------------------------------------------------------------- opening

struct OpeningCase {
  std::string what;
  // Chooses between OpenForWriting and OpenForReading in the test.
  bool writing;
  std::string path;
  // Runs after BRNDL.CFG was opened, so that only the opening under test meets the trouble.
  SetUp setUp;
  int code;
};

// The list open as number 10 and an earlier DIR.SAV open for writing as 11,
// as a run has them while it passes over the list.
struct BothOpen : MemoryFiles {
  // The files are added before they are opened, because opening a missing file for reading is
  // itself refused with 53. The base supplies `fs` and the `files` that work on it.
  explicit BothOpen(const std::string& list) {
    fs.AddFile(kList, list);
    fs.AddFile(kSave, kOldSave);
    files.OpenForReading("UPLOADS.LST", kListNumber);
    // Opening for writing does not cut yet. DIR.SAV keeps its old content until the first block
    // goes out or the file is closed, which is why some cases below expect kOldSave after a
    // failure.
    files.OpenForWriting("DIR.SAV", kSaveNumber);
  }
};

// The same reason can give different codes by the way of opening: with no further handle a reader
// gets 53 and a writer 67. Hence the separate groups for reading, for writing an existing file and
// for creating one.
std::vector<OpeningCase> OpeningCases() {
  const SetUp nothing = [](MemoryFileSystem&) {};
  const SetUp subdirectory = [](MemoryFileSystem& fs) { fs.AddDirectory("C:\\SUB"); };
  // BRNDL.CFG, already open in the test, uses up the single handle, so the next opening is the one
  // that fails.
  const SetUp oneHandle = [](MemoryFileSystem& fs) { fs.SetHandleLimit(1); };
  std::vector<OpeningCase> cases = {
      // OpenForReading.
      {"missing file", false, "MISSING.LST", nothing, 53},
      {"missing directory", false, "NODIR\\UPLOADS.LST", nothing, 76},
      {"a file named as a directory", false, "UPLOADS.LST\\X.LST", nothing, 76},
      {"a directory", false, "SUB", subdirectory, 75},
      {"locked by another program", false, "UPLOADS.LST", [](MemoryFileSystem& fs) { fs.Lock(kList); }, 70},
      {"access refused", false, "UPLOADS.LST",
       Inject(kList, MemoryOperation::kOpenForReading, {FileFailure::kAccessDenied}), 75},
      {"no further file can be opened", false, "UPLOADS.LST", oneHandle, 53},
      {"no room, said by the system", false, "UPLOADS.LST",
       Inject(kList, MemoryOperation::kOpenForReading, {FileFailure::kNoSpace}), 53},
      {"any other reason", false, "UPLOADS.LST", Inject(kList, MemoryOperation::kOpenForReading, {FileFailure::kOther}),
       53},
      {"another drive", false, "D:\\UPLOADS.LST", nothing, 68},
      {"another drive, without a root", false, "D:UPLOADS.LST", nothing, 68},
      // OpenForWriting of an existing file.
      {"existing, locked by another program", true, "DIR.SAV", [](MemoryFileSystem& fs) { fs.Lock(kSave); }, 70},
      {"existing, held for writing by another run", true, "DIR.SAV",
       [](MemoryFileSystem& fs) { fs.HoldForWriting(kSave, 4242); }, 70},
      {"held by another run, reached by a link", true, "SAVE.LNK",
       [](MemoryFileSystem& fs) {
         // The hold is placed on DIR.SAV itself while the case opens SAVE.LNK. The refusal must
         // therefore follow the file and not the name it was asked for.
         fs.HoldForWriting(kSave);
         fs.AddLink("C:\\SAVE.LNK", kSave);
       },
       70},
      {"existing, read-only", true, "DIR.SAV",
       Inject(kSave, MemoryOperation::kOpenForWriting, {FileFailure::kAccessDenied}), 75},
      {"existing, no further file can be opened", true, "DIR.SAV", oneHandle, 67},
      {"existing, any other reason", true, "DIR.SAV",
       Inject(kSave, MemoryOperation::kOpenForWriting, {FileFailure::kOther}), 67},
      {"a directory", true, "SUB", subdirectory, 75},
      {"the name of a file open for reading", true, "brndl.cfg", nothing, 55},
      {"a link to a file open for reading", true, "CFG.LNK",
       [](MemoryFileSystem& fs) { fs.AddLink("C:\\CFG.LNK", kSettings); }, 55},
      // OpenForWriting that has to create the file.
      {"missing directory", true, "NODIR\\NEW.TXT", nothing, 76},
      {"another drive", true, "D:\\NEW.TXT", nothing, 68},
      {"directory has no room for another entry", true, "NEW.TXT",
       Inject(kNew, MemoryOperation::kCreate, {FileFailure::kNoSpace}), 67},
      {"creation refused", true, "NEW.TXT", Inject(kNew, MemoryOperation::kCreate, {FileFailure::kAccessDenied}), 75},
      {"creation refused by a sharing conflict", true, "NEW.TXT",
       Inject(kNew, MemoryOperation::kCreate, {FileFailure::kLocked}), 70},
      {"creation, no further file can be opened", true, "NEW.TXT", oneHandle, 67},
      {"creation, any other reason", true, "NEW.TXT", Inject(kNew, MemoryOperation::kCreate, {FileFailure::kOther}),
       67},
  };
  // Adds three rows for each disk failure, one per way of opening, and expects the same code in
  // all three.
  for (const DiskFailure& disk : kDiskFailures) {
    cases.push_back({std::string("reading, disk ") + disk.name, false, "UPLOADS.LST",
                     Inject(kList, MemoryOperation::kOpenForReading, {disk.failure}), disk.code});
    cases.push_back({std::string("writing an existing file, disk ") + disk.name, true, "DIR.SAV",
                     Inject(kSave, MemoryOperation::kOpenForWriting, {disk.failure}), disk.code});
    cases.push_back({std::string("creating, disk ") + disk.name, true, "NEW.TXT",
                     Inject(kNew, MemoryOperation::kCreate, {disk.failure}), disk.code});
  }
  return cases;
}

// Each case gets its own file system and its own TextFiles, so a lock, limit or fault of one row
// cannot reach the next.
TEST(TextFileFailuresTest, RefusedOpeningsChangeNothing) {
  const std::string list = ListContent();
  for (const OpeningCase& c : OpeningCases()) {
    SCOPED_TRACE((c.writing ? "OpenForWriting, " : "OpenForReading, ") + c.what + ": " + c.path);
    MemoryFiles fresh;
    MemoryFileSystem& fs = fresh.fs;
    TextFiles& files = fresh.files;
    fs.AddFile(kSettings, "UPLOADS.LST\r\n32\r\nu\r\n");
    fs.AddFile(kList, list);
    fs.AddFile(kSave, kOldSave);
    // This open file does three jobs: it takes the one handle of the limited cases, it is the file
    // that the two 55 cases collide with, and it shows that a refusal leaves earlier files alone.
    files.OpenForReading("BRNDL.CFG", kListNumber);
    c.setUp(fs);

    // RunErrorCode gives the number of the error raised inside the lambda, or 0 if there was none,
    // so an opening that wrongly succeeds shows up as a differing code.
    const int code = RunErrorCode([&] {
      if (c.writing) {
        files.OpenForWriting(c.path, kSaveNumber);
      } else {
        // Readers use number 11 too. Number 10 is taken by BRNDL.CFG and would be refused with 55
        // before the case's own reason was met.
        files.OpenForReading(c.path, kSaveNumber);
      }
    });

    EXPECT_EQ(code, c.code);
    EXPECT_FALSE(files.IsOpen(kSaveNumber));
    EXPECT_TRUE(files.IsOpen(kListNumber)) << "a file open before stays open";
    // The one handle left is that of BRNDL.CFG. A refusal that comes after the system has opened
    // the file must close it again, or the count would be 2.
    EXPECT_EQ(fs.OpenHandleCount(), 1u) << "a handle opened on the way was given back";
    EXPECT_EQ(fs.Content(kSave), kOldSave);
    EXPECT_EQ(fs.Content(kList), list);
    // Both files are checked because the link case aims a write at BRNDL.CFG under another name: a
    // cut made before the refusal would empty the settings.
    EXPECT_EQ(fs.Activity(kSave).cuts + fs.Activity(kSettings).cuts, 0);
    // A refused creation must leave no empty file behind.
    EXPECT_FALSE(fs.Exists(kNew));
  }
}

// A file that another run holds for writing: its refusal carries the
// holder for the line that explains it, a reader is still let in, and once
// the hold is gone the file opens for writing as ever.
TEST(TextFileFailuresTest, AFileHeldByAnotherWriterIsRefusedWithItsHolder) {
  // Filled with recognisable values to show that the note reaches the error unchanged. The loop
  // runs once with it and once with an empty note, since a hold must be reported as one even when
  // nothing is known about the holder.
  LockNote told;
  told.holders = {{2611, "flock", false}, {4242, "brindlewheat", true}};
  told.shared = true;
  told.lockedPath = "/srv/other/DIR.SAV";
  for (const LockNote& holder : {told, LockNote{}}) {
    SCOPED_TRACE(holder.holders.size());
    MemoryFiles fresh;
    fresh.fs.AddFile(kSave, kOldSave);
    fresh.fs.HoldForWriting(kSave, holder);
    // Declared outside the try block and copied in the handler, so that the checks can follow
    // after it.
    RunError refused;
    try {
      fresh.files.OpenForWriting("DIR.SAV", kSaveNumber);
      ADD_FAILURE() << "opened for writing while held";
    } catch (const RunError& error) {
      refused = error;
    }
    EXPECT_EQ(CodeNumber(refused.code), 70);
    // ASSERT and not EXPECT, because the next lines dereference the detail.
    ASSERT_NE(refused.detail, nullptr);
    EXPECT_TRUE(refused.detail->heldByAnotherWriter);
    EXPECT_EQ(refused.detail->lock.holders, holder.holders);
    EXPECT_EQ(refused.detail->lock.shared, holder.shared);
    EXPECT_EQ(refused.detail->lock.lockedPath, holder.lockedPath);
    // The detail carries the full path although the file was asked for as "DIR.SAV".
    EXPECT_EQ(refused.detail->fileName, kSave);
    EXPECT_TRUE(fresh.files.WrittenNotes().empty()) << "nothing was opened for writing";
    // The hold is still in place here: it refuses writers and lets readers in.
    fresh.files.OpenForReading("DIR.SAV", kListNumber);
    EXPECT_EQ(fresh.ReadLines(kListNumber), std::vector<std::string>{"old content of DIR.SAV"});
  }
}

// Other refusals of the same code are no other writer's hold.
TEST(TextFileFailuresTest, OnlyAHoldIsNotedAsAnotherWriters) {
  MemoryFiles fresh;
  fresh.fs.AddFile(kSave, kOldSave);
  // Lock, unlike HoldForWriting, stands for a conflict that is no writer's hold. Both end in code
  // 70, so the flag in the detail is what tells them apart.
  fresh.fs.Lock(kSave);
  try {
    fresh.files.OpenForWriting("DIR.SAV", kSaveNumber);
    ADD_FAILURE() << "opened for writing while locked";
  } catch (const RunError& error) {
    EXPECT_EQ(CodeNumber(error.code), 70);
    // A missing detail is as good as one with the flag unset. What matters is that no other writer
    // is blamed.
    EXPECT_TRUE(error.detail == nullptr || !error.detail->heldByAnotherWriter);
  }
}

// A file system that takes no lock: the file is written as ever, and what
// it was written without is kept for the end, as it is for a created file.
TEST(TextFileFailuresTest, AFileWrittenWithoutALockSaysWhy) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "an existing file" : "a created file");
    MemoryFiles fresh;
    // Without the file, OpenForWriting takes the creating path. Both paths have to keep the
    // reason.
    if (existing) fresh.fs.AddFile(kSave, kOldSave);
    // Set before the opening, so that the opening already finds a drive without locks. The text
    // has to come back word for word in the note.
    fresh.fs.TakeNoLocksOn('C', "Operation not supported (errno 95)");
    fresh.files.OpenForWriting("DIR.SAV", kSaveNumber);
    fresh.files.WriteLine(kSaveNumber, "new");
    fresh.files.Close(kSaveNumber);
    EXPECT_EQ(fresh.fs.Content(kSave), "new\r\n");
    const std::vector<WrittenNote> notes = fresh.files.WrittenNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].unlockedReason, "Operation not supported (errno 95)");
  }
  // The counterpart: on a file system that does lock, the note is there as well but its reason is
  // empty, so an empty reason means a locked file.
  MemoryFiles locking;
  locking.files.OpenForWriting("DIR.SAV", kSaveNumber);
  ASSERT_EQ(locking.files.WrittenNotes().size(), 1u);
  EXPECT_EQ(locking.files.WrittenNotes()[0].unlockedReason, "") << "a file system that locks";
  locking.files.CloseAll();
}

// ---------------------------------------------------------------- reading

enum class Reader { kLines, kAtEnd, kNumber, kText };

struct ReadCase {
  std::string what;
  SetUp setUp;  // after the list was opened
  Reader reader;
  int code;
  std::size_t linesBefore;  // lines delivered before the failure
};

std::vector<ReadCase> ReadCases() {
  const Fault refusedFirst{FileFailure::kAccessDenied};
  // Lets the first block of 512 bytes through. That is 51 whole lines (510 bytes) and 2 bytes of
  // the 52nd, so 51 lines are delivered before the refusal.
  const Fault refusedSecond{FileFailure::kAccessDenied, 2};
  std::vector<ReadCase> cases = {
      {"refused at the first block, met by AtEnd", Inject(kList, MemoryOperation::kRead, refusedFirst), Reader::kAtEnd,
       75, 0},
      {"refused at the first block, met by ReadLine", Inject(kList, MemoryOperation::kRead, refusedFirst),
       Reader::kLines, 75, 0},
      {"refused at the first block, met by ReadNumberItem", Inject(kList, MemoryOperation::kRead, refusedFirst),
       Reader::kNumber, 75, 0},
      {"refused at the first block, met by ReadTextItem", Inject(kList, MemoryOperation::kRead, refusedFirst),
       Reader::kText, 75, 0},
      // The 52nd line runs across the end of the first block.
      {"refused at the second block", Inject(kList, MemoryOperation::kRead, refusedSecond), Reader::kLines, 75, 51},
      {"refused partway through a block, which is given up whole",
       Inject(kList, MemoryOperation::kRead, {FileFailure::kAccessDenied, 1, 100}), Reader::kLines, 75, 0},
      {"refused for any other reason", Inject(kList, MemoryOperation::kRead, {FileFailure::kOther, 2}), Reader::kLines,
       75, 51},
      {"refused with a reason that belongs to opening", Inject(kList, MemoryOperation::kRead, {FileFailure::kNotFound}),
       Reader::kLines, 75, 0},
      {"locked by another program after the opening", [](MemoryFileSystem& fs) { fs.Lock(kList); }, Reader::kLines, 70,
       0},
      {"a lock conflict at the second block", Inject(kList, MemoryOperation::kRead, {FileFailure::kLocked, 2}),
       Reader::kLines, 70, 51},
  };
  // All at the second block, to show that lines already read are not lost whatever the disk
  // reports.
  for (const DiskFailure& disk : kDiskFailures) {
    cases.push_back({std::string("disk ") + disk.name + " at the second block",
                     Inject(kList, MemoryOperation::kRead, {disk.failure, 2}), Reader::kLines, disk.code, 51});
  }
  return cases;
}

TEST(TextFileFailuresTest, RefusedReadsLeaveTheFileOpen) {
  const std::string list = ListContent();
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    BothOpen open(list);
    MemoryFileSystem& fs = open.fs;
    TextFiles& files = open.files;
    // Applied after both openings, so that the fault is met by a read. The same lock set earlier
    // would have refused the opening.
    c.setUp(fs);

    std::vector<std::string> lines;
    const int code = RunErrorCode([&] {
      std::string line;
      switch (c.reader) {
        case Reader::kAtEnd:
          // AtEnd has to fetch a block to know whether data is left, so it can raise a read
          // failure itself.
          files.AtEnd(kListNumber);
          break;
        case Reader::kNumber:
          files.ReadNumberItem(kListNumber);
          break;
        case Reader::kText:
          files.ReadTextItem(kListNumber);
          break;
        case Reader::kLines:
          // Ends by the error alone. If the fault failed to appear, the loop would stop at the end
          // of the list with 62, and the comparison of codes would show it.
          for (;;) {
            files.ReadLine(kListNumber, line);
            lines.push_back(line);
          }
      }
    });

    EXPECT_EQ(code, c.code);
    ASSERT_EQ(lines.size(), c.linesBefore);
    if (!lines.empty()) {
      EXPECT_EQ(lines.back(), "line " + std::to_string(1000 + lines.size() - 1).substr(1));
    }
    EXPECT_TRUE(files.IsOpen(kListNumber)) << "after a refused read the file stays open";
    EXPECT_TRUE(files.IsOpen(kSaveNumber));
    EXPECT_EQ(fs.OpenHandleCount(), 2u);
    // The failed read must not close the file by itself, or the Close below would have nothing
    // left to do.
    EXPECT_EQ(fs.Activity(kList).closes, 0);
    EXPECT_EQ(fs.Content(kList), list);

    // The end of the program closes it as Close does: once, without a failure.
    EXPECT_EQ(RunErrorCode([&] { files.Close(kListNumber); }), 0);
    EXPECT_EQ(fs.Activity(kList).closes, 1);
    EXPECT_EQ(fs.OpenHandleCount(), 1u);
    EXPECT_EQ(fs.Content(kList), list);
  }
}

// ---------------------------------------------------------------- writing

struct WriteCase {
  std::string what;
  SetUp setUp;  // after DIR.SAV was opened
  int code;
  std::string kept;  // what DIR.SAV holds after the failure
  bool stillOpen;    // the file stays open after the failure
};

// Needs the list because both files share drive C, and the capacity set for a disk-full case has
// to count its bytes.
std::vector<WriteCase> WriteCases(const std::string& list) {
  const std::string output = Joined(OutputLines());
  // Room for `bytes` of DIR.SAV once its old content is cut away.
  const auto room = [&list](std::size_t bytes) {
    // The size is copied into the closure, which runs after this function has returned. With a
    // list of 1,200 bytes, room(300) sets the capacity to 1,500. The old DIR.SAV needs no share,
    // since the cut comes before the first write.
    return [bytes, size = list.size()](MemoryFileSystem& fs) { fs.SetCapacity('C', size + bytes); };
  };
  // `kept` follows from where the failure falls: the old content if the cut was refused, nothing
  // if the first write was, 512 bytes if the second was. A byte limit can span blocks: 600 is the
  // whole first block and 88 bytes of the second.
  std::vector<WriteCase> cases = {
      // A full disk closes the file with what reached it.
      {"disk full partway through the first block", room(300), 61, output.substr(0, 300), false},
      {"disk full partway through the second block", room(700), 61, output.substr(0, 700), false},
      {"disk full right at the end of the first block", room(512), 61, output.substr(0, 512), false},
      {"fewer bytes written than given, without a reason",
       Inject(kSave, MemoryOperation::kWrite, {FileFailure::kNone, 1, 100}), 61, output.substr(0, 100), false},
      {"no room, said by the system", Inject(kSave, MemoryOperation::kWrite, {FileFailure::kNoSpace, 1, 600}), 61,
       output.substr(0, 600), false},
      // Any other refusal leaves the file open, cut and holding what reached it.
      {"write refused", Inject(kSave, MemoryOperation::kWrite, {FileFailure::kAccessDenied}), 75, "", true},
      {"write refused at the second block", Inject(kSave, MemoryOperation::kWrite, {FileFailure::kAccessDenied, 2}), 75,
       output.substr(0, 512), true},
      {"write refused for any other reason", Inject(kSave, MemoryOperation::kWrite, {FileFailure::kOther}), 75, "",
       true},
      {"a lock conflict at the write", Inject(kSave, MemoryOperation::kWrite, {FileFailure::kLocked}), 70, "", true},
      // The cut before the first block.
      {"locked by another program after the opening", [](MemoryFileSystem& fs) { fs.Lock(kSave); }, 70, kOldSave, true},
      {"cut refused", Inject(kSave, MemoryOperation::kCut, {FileFailure::kAccessDenied}), 75, kOldSave, true},
  };
  // Each disk failure is tried at the second block, where 512 bytes have arrived, and at the cut,
  // where the old content is still whole. Neither closes the file.
  for (const DiskFailure& disk : kDiskFailures) {
    cases.push_back({std::string("disk ") + disk.name + " at the second block",
                     Inject(kSave, MemoryOperation::kWrite, {disk.failure, 2}), disk.code, output.substr(0, 512),
                     true});
    cases.push_back({std::string("disk ") + disk.name + " at the cut",
                     Inject(kSave, MemoryOperation::kCut, {disk.failure}), disk.code, kOldSave, true});
  }
  return cases;
}

TEST(TextFileFailuresTest, RefusedWritesOfAFullBlock) {
  const std::string list = ListContent();
  const std::vector<std::string> output = OutputLines();
  for (const WriteCase& c : WriteCases(list)) {
    SCOPED_TRACE(c.what);
    BothOpen open(list);
    MemoryFileSystem& fs = open.fs;
    TextFiles& files = open.files;
    c.setUp(fs);

    const int code = RunErrorCode([&] {
      // The first block goes out during the 13th line, since 12 lines make 504 bytes, and the
      // second during the 25th. The error leaves the loop, so later lines are not handed over.
      for (const std::string& line : output) files.WriteLine(kSaveNumber, line);
    });

    EXPECT_EQ(code, c.code);
    EXPECT_EQ(fs.Content(kSave), c.kept);
    EXPECT_EQ(files.IsOpen(kSaveNumber), c.stillOpen);
    EXPECT_TRUE(files.IsOpen(kListNumber)) << "the other file stays open";
    EXPECT_EQ(fs.OpenHandleCount(), c.stillOpen ? 2u : 1u);
    // Counts closings at the system, which IsOpen cannot show: a full disk must have closed the
    // file already, any other refusal must not.
    EXPECT_EQ(fs.Activity(kSave).closes, c.stillOpen ? 0 : 1);

    // The end of the program: a file closed by the full disk is not closed
    // again; one left open tries its buffer once more, and is closed at the
    // system whatever comes of that.
    const int atClose = RunErrorCode([&] { files.Close(kSaveNumber); });
    // An error 61 is thus raised once, while the other codes come a second time from the retry.
    EXPECT_EQ(atClose, c.stillOpen ? c.code : 0) << "the fault stays, so Close meets it again";
    EXPECT_FALSE(files.IsOpen(kSaveNumber));
    EXPECT_EQ(fs.Activity(kSave).closes, 1);
    EXPECT_EQ(fs.OpenHandleCount(), 1u);
    // The retry must neither add bytes nor cut what was already there.
    EXPECT_EQ(fs.Content(kSave), c.kept);
    EXPECT_EQ(fs.Content(kList), list);
  }
}

// ---------------------------------------------------------------- closing

struct CloseCase {
  std::string what;
  int number;         // the file being closed
  std::size_t lines;  // lines handed to WriteLine before (all still in the buffer)
  SetUp setUp;
  int code;
  std::string kept;  // what DIR.SAV holds afterwards
};

std::vector<CloseCase> CloseCases(const std::string& list) {
  const std::vector<std::string> output = OutputLines();
  // Three lines are 126 bytes, far less than a block, so nothing reaches the file before Close.
  // That puts the cut, the write and the closing at the system all inside the call under test.
  const std::string three = Joined({output.begin(), output.begin() + 3});
  std::vector<CloseCase> cases = {
      {"disk full in the last block", kSaveNumber, 3,
       [size = list.size()](MemoryFileSystem& fs) { fs.SetCapacity('C', size + 50); }, 61, three.substr(0, 50)},
      {"a short last block without a reason", kSaveNumber, 3,
       Inject(kSave, MemoryOperation::kWrite, {FileFailure::kNone, 1, 20}), 61, three.substr(0, 20)},
      {"the last block refused", kSaveNumber, 3, Inject(kSave, MemoryOperation::kWrite, {FileFailure::kAccessDenied}),
       75, ""},
      {"the last block refused by a lock conflict", kSaveNumber, 3,
       Inject(kSave, MemoryOperation::kWrite, {FileFailure::kLocked}), 70, ""},
      {"locked by another program, so the cut fails", kSaveNumber, 3, [](MemoryFileSystem& fs) { fs.Lock(kSave); }, 70,
       kOldSave},
      {"nothing written, the cut refused", kSaveNumber, 0,
       Inject(kSave, MemoryOperation::kCut, {FileFailure::kAccessDenied}), 75, kOldSave},
      {"the system refuses to close", kSaveNumber, 3,
       Inject(kSave, MemoryOperation::kClose, {FileFailure::kAccessDenied}), 75, three},
      {"the system refuses to close, by a lock conflict", kSaveNumber, 3,
       Inject(kSave, MemoryOperation::kClose, {FileFailure::kLocked}), 70, three},
      {"the system refuses to close for any other reason", kSaveNumber, 3,
       Inject(kSave, MemoryOperation::kClose, {FileFailure::kOther}), 75, three},
      {"a file being read refuses to close", kListNumber, 3,
       Inject(kList, MemoryOperation::kClose, {FileFailure::kAccessDenied}), 75, kOldSave},
  };
  // The content tells the two DIR.SAV rows apart: a failed write leaves the file cut and empty,
  // while a failed closing comes after the write, so all three lines are in it.
  for (const DiskFailure& disk : kDiskFailures) {
    cases.push_back({std::string("disk ") + disk.name + " at the last block", kSaveNumber, 3,
                     Inject(kSave, MemoryOperation::kWrite, {disk.failure}), disk.code, ""});
    cases.push_back({std::string("disk ") + disk.name + " at closing", kSaveNumber, 3,
                     Inject(kSave, MemoryOperation::kClose, {disk.failure}), disk.code, three});
    cases.push_back({std::string("disk ") + disk.name + " closing a file being read", kListNumber, 3,
                     Inject(kList, MemoryOperation::kClose, {disk.failure}), disk.code, kOldSave});
  }
  return cases;
}

TEST(TextFileFailuresTest, AFailedCloseHasClosedTheFileAndFreedItsNumber) {
  const std::string list = ListContent();
  const std::vector<std::string> output = OutputLines();
  for (const CloseCase& c : CloseCases(list)) {
    SCOPED_TRACE(c.what);
    BothOpen open(list);
    MemoryFileSystem& fs = open.fs;
    TextFiles& files = open.files;
    // The lines go in before the fault is set. They only fill the buffer, and DIR.SAV is not yet
    // touched when setUp runs.
    for (std::size_t i = 0; i < c.lines; ++i) files.WriteLine(kSaveNumber, output[i]);
    c.setUp(fs);
    const int other = c.number == kListNumber ? kSaveNumber : kListNumber;
    const char* path = c.number == kListNumber ? kList : kSave;

    EXPECT_EQ(RunErrorCode([&] { files.Close(c.number); }), c.code);
    EXPECT_FALSE(files.IsOpen(c.number)) << "the number is free";
    EXPECT_TRUE(files.IsOpen(other));
    EXPECT_EQ(fs.Activity(path).closes, 1);
    EXPECT_EQ(fs.OpenHandleCount(), 1u) << "closed at the system before the failure was raised";
    // Compared only if DIR.SAV was the file closed. In the rows that close the list it stays open
    // with its three lines still in the buffer.
    if (c.number == kSaveNumber) {
      EXPECT_EQ(fs.Content(kSave), c.kept);
    }

    // It counts as closed: closing again does nothing, and the number opens anew.
    EXPECT_EQ(RunErrorCode([&] { files.Close(c.number); }), 0);
    // Still 1: the second Close must not reach the system, where the handle is already gone.
    EXPECT_EQ(fs.Activity(path).closes, 1);
    fs.AddFile("C:\\AGAIN.TXT", "again\r\n");
    // Opened for reading even where the number was used for writing before, so nothing of the old
    // mode may remain on the number.
    files.OpenForReading("AGAIN.TXT", c.number);
    EXPECT_TRUE(files.IsOpen(c.number));
    EXPECT_EQ(fs.Content(kList), list);
  }
}

// The end of the program closes lowest number first; each failure is raised
// with that file already closed, and calling again goes on with the rest.
TEST(TextFileFailuresTest, CloseAllGoesOnAfterEachFailure) {
  const std::string list = ListContent();
  MemoryFiles fresh;
  MemoryFileSystem& fs = fresh.fs;
  TextFiles& files = fresh.files;
  fs.AddFile(kList, list);
  fs.AddFile("C:\\OTHER.TXT", "other\r\n");
  files.OpenForReading("UPLOADS.LST", kListNumber);
  files.OpenForWriting("DIR.SAV", kSaveNumber);
  // The highest number, so it is closed last and shows that both failures before it did not stop
  // the rest.
  files.OpenForReading("OTHER.TXT", 12);
  files.WriteLine(kSaveNumber, "kept in part");
  fs.InjectFault(kList, MemoryOperation::kClose, {FileFailure::kAccessDenied});
  // The list, the 7 bytes of OTHER.TXT and 4 more. "kept in part" with its CR LF needs 14 bytes,
  // so just "kept" fits.
  fs.SetCapacity('C', list.size() + 7 + 4);

  // Number 10 is closed first and raises its refusal. Two handles stay open, as CloseAll stops at
  // the first failure.
  EXPECT_EQ(RunErrorCode([&] { files.CloseAll(); }), 75);
  EXPECT_EQ(fs.OpenHandleCount(), 2u);
  // Takes up at number 11, where the disk fills. The list's fault is still set but is not met
  // again, because that file already counts as closed.
  EXPECT_EQ(RunErrorCode([&] { files.CloseAll(); }), 61);
  EXPECT_EQ(fs.Content(kSave), "kept");
  EXPECT_EQ(fs.OpenHandleCount(), 1u);
  // Only number 12 is left, and it closes without trouble.
  EXPECT_EQ(RunErrorCode([&] { files.CloseAll(); }), 0);
  EXPECT_EQ(fs.OpenHandleCount(), 0u);
  // One closing each over three calls: no file was skipped, and none was closed again by a later
  // call.
  for (const char* path : {kList, kSave, "C:\\OTHER.TXT"}) EXPECT_EQ(fs.Activity(path).closes, 1) << path;
  for (const int number : {kListNumber, kSaveNumber, 12}) EXPECT_FALSE(files.IsOpen(number)) << number;
}

}  // namespace
}  // namespace bw
