#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace bw::platform {
namespace {

namespace fs = std::filesystem;

// Size of one read. BlocksGoOutWholeAndComeBackThenTheEnd relies on its 1300 bytes not being a
// multiple of it.
constexpr std::size_t kBlock = 512;

// How the program spells a host directory when it names it in full.
std::string CanonicalOf(const fs::path& directory) {
  // With a working directory of /tmp/bwfsAb1 the result is \TMP\BWFSAB1, without a drive letter;
  // the callers put "C:" in front. The host root gives a single backslash.
  std::string canonical;
  for (char byte : directory.string()) {
    if (byte == '/') {
      canonical += '\\';
    } else if (byte >= 'a' && byte <= 'z') {
      // The range is tested by hand instead of with toupper, so the locale has no say and bytes
      // from 0x80 pass through unchanged.
      canonical += static_cast<char>(byte - 'a' + 'A');
    } else {
      canonical += byte;
    }
  }
  return canonical;
}

// Replaces whatever the file held. The stream closes on return, so the bytes can be read by other
// openings at once. A failed write is not reported here and shows up later as wrong content.
void WriteHostFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Reads past the file system under test, so a fault there cannot hide itself. A file that cannot
// be opened gives an empty string, just as an empty file does.
std::string HostContent(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names of one level only, with their letter case as the host stores it. The set makes the
// comparison independent of the order in which the host lists them.
std::set<std::string> Listing(const fs::path& directory) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Lays out `entries` under `base`: "dir/" is a directory, "link -> target" a
// symbolic link, anything else a file that holds its own name.
void Lay(const fs::path& base, const std::vector<std::string>& entries) {
  // Also fine for a directory that exists already, which lets callers pass "." to lay entries
  // straight into the working directory.
  fs::create_directories(base);
  for (const std::string& entry : entries) {
    std::size_t arrow = entry.find(" -> ");
    if (arrow != std::string::npos) {
      // The 4 is the length of " -> ". For "via -> real" the link is base/via and its target is
      // the bare text "real", which the host resolves from the link's own directory. The target
      // need not exist, so dangling links can be laid too.
      fs::create_symlink(entry.substr(arrow + 4), base / entry.substr(0, arrow));
    } else if (entry.back() == '/') {
      fs::create_directories(base / entry);
    } else {
      // Directories on the way are made from the entry itself, so "Bbs/fILES/Upl.Lst" needs no
      // entries of its own for them.
      fs::create_directories((base / entry).parent_path());
      WriteHostFile(base / entry, entry);
    }
  }
}

// kWrite needs an existing file, while kCreate also makes a missing one; Attempt turns each value
// into the matching call.
enum class Operation { kRead, kWrite, kCreate };

// The working directory belongs to the whole process, so tests of this fixture cannot run side by
// side in threads of one process.
class HostFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything can fail, since TearDown goes back to it even after a failed SetUp.
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "bwfsXXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer. On
    // failure top_ stays empty, which TearDown checks.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "mkdtemp " << pattern;
    // The host reports its working directory without symbolic links, so the
    // tests spell that form.
    top_ = fs::canonical(pattern);
    fs::current_path(top_);
  }

  void TearDown() override {
    // Leaves the temporary directory before it is deleted, so that the process does not stay in a
    // directory that is gone.
    fs::current_path(previous_);
    // Owner rights come back first, because remove_all cannot list or empty a directory whose
    // read, write or search bit was taken away.
    for (const fs::path& path : restricted_) ::chmod(path.c_str(), 0700);
    std::error_code ignored;
    // An empty top_ means SetUp made no directory. Errors go into a code instead of an exception,
    // so a failed clean-up does not fail the test.
    if (!top_.empty()) fs::remove_all(top_, ignored);
  }

  void Restrict(const fs::path& path, mode_t mode) {
    // Stored as an absolute path, because TearDown has already changed the working directory when
    // it undoes the modes.
    restricted_.push_back(fs::absolute(path));
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }

  // The canonical path of `tail` in the working directory.
  static std::string Here(std::string_view tail) {
    // Only the directory part is converted; the tail stays as the test spells it, so a test can
    // ask for any letter case. In /tmp/bwfsAb1, Here("x.lst") gives C:\TMP\BWFSAB1\x.lst.
    return "C:" + CanonicalOf(fs::current_path()) + "\\" + std::string(tail);
  }

  // Reports only the failure class, for tests that do not need the handle.
  FileFailure Attempt(Operation operation, const std::string& path) {
    OpenResult opened = operation == Operation::kCreate  ? host_->Create(path)
                        : operation == Operation::kWrite ? host_->OpenExisting(path, OpenAccess::kWrite)
                                                         : host_->OpenExisting(path, OpenAccess::kRead);
    // An opening for writing holds the file until it is closed, so a handle left open here would
    // turn the next attempt on the same file into kLocked.
    if (opened.failure == FileFailure::kNone) host_->Close(opened.handle);
    return opened.failure;
  }

  // Everything the file named `path` holds, read in blocks; a refused opening
  // shows as its failure class so that a mismatch names it.
  std::string ContentThrough(const std::string& path) {
    OpenResult opened = host_->OpenExisting(path, OpenAccess::kRead);
    if (opened.failure != FileFailure::kNone) {
      // The angle brackets keep this text apart from real content, which in these tests is mostly
      // the name of a laid file.
      return "<failure " + ::testing::PrintToString(opened.failure) + ">";
    }
    std::string content;
    char buffer[kBlock];
    for (;;) {
      TransferResult got = host_->Read(opened.handle, buffer, sizeof buffer);
      EXPECT_EQ(got.failure, FileFailure::kNone) << path;
      // A count of zero is the end of the file. The failure is tested as well, since EXPECT_EQ
      // does not stop the loop and a lasting error could otherwise keep it running.
      if (got.count == 0 || got.failure != FileFailure::kNone) break;
      content.append(buffer, got.count);
    }
    EXPECT_EQ(host_->Close(opened.handle), FileFailure::kNone);
    return content;
  }

  // Made when the fixture is constructed, before SetUp changes directory. The tests therefore need
  // the working directory to be asked for when it is used, not remembered from the start.
  std::unique_ptr<FileSystem> host_ = MakeHostFileSystem();
  fs::path previous_;
  fs::path top_;
  std::vector<fs::path> restricted_;
};

TEST_F(HostFileSystemTest, CurrentDirectoryIsTheWorkingDirectoryInCanonicalForm) {
  EXPECT_EQ(host_->CurrentDrive(), 'C');
  // Only a to z are raised; the blank, the dot and the UTF-8 bytes stay.
  fs::create_directory("Mixed.Case dir-\xc3\xbc");
  fs::current_path("Mixed.Case dir-\xc3\xbc");
  // The directory is entered through its host spelling and must come back with Mixed.Case raised
  // to MIXED.CASE, while the two bytes of the last letter are unchanged.
  EXPECT_EQ(host_->CurrentDirectory('C'), CanonicalOf(top_) + "\\MIXED.CASE DIR-\xc3\xbc");
  std::string prefix = CanonicalOf(top_);
  // Guards front and back below. They pin the form that Here builds on: a leading separator and no
  // trailing one, so that one backslash can be added before a name.
  ASSERT_GE(prefix.size(), 2u);
  EXPECT_EQ(prefix.front(), '\\');
  EXPECT_NE(prefix.back(), '\\');

  fs::current_path("/");
  // The root is the one directory whose form ends in a separator, as it consists of nothing else.
  EXPECT_EQ(host_->CurrentDirectory('C'), "\\");
  EXPECT_EQ(host_->CurrentDirectory('D'), std::nullopt);
  EXPECT_EQ(host_->CurrentDirectory('A'), std::nullopt);
}

TEST_F(HostFileSystemTest, NamesAreFoundWhateverTheirLetterCase) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string request;
    std::string opened;  // the entry whose content comes back
  };
  // An entry spelled exactly as requested wins; failing that, the smallest in byte order among
  // those equal without case. "Upl.lst" comes before "upl.lst" because U is 0x55 and u is 0x75.
  // The two orders of creation show that the host's listing order does not decide.
  const Case cases[] = {
      {"lower-case list", {"uploads.lst"}, "UPLOADS.LST", "uploads.lst"},
      {"lower-case settings file", {"brndl.cfg"}, "BRNDL.CFG", "brndl.cfg"},
      {"directories of any case on the way", {"Bbs/fILES/Upl.Lst"}, "BBS\\FILES\\UPL.LST", "Bbs/fILES/Upl.Lst"},
      {"slashes as separators", {"sub/x.lst"}, "SUB/X.LST", "sub/x.lst"},
      {"canonical spelling among two", {"Upl.lst", "UPL.LST"}, "UPL.LST", "UPL.LST"},
      {"exact spelling before a smaller case match", {"UPL.LST", "Upl.lst"}, "Upl.lst", "Upl.lst"},
      {"smallest of two spellings", {"upl.lst", "Upl.lst"}, "UPL.LST", "Upl.lst"},
      {"smallest of two spellings, made the other way round", {"Upl.lst", "upl.lst"}, "UPL.LST", "Upl.lst"},
      {"smallest of three spellings", {"uPL.lst", "upl.lst", "UpL.lst"}, "UPL.LST", "UpL.lst"},
      {"bytes from 0x80 compared exactly", {"caf\xc3\xa9.txt"}, "CAF\xc3\xa9.TXT", "caf\xc3\xa9.txt"},
      {"a link to a directory on the way", {"real/x.lst", "via -> real"}, "VIA\\X.LST", "real/x.lst"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A directory per case keeps the entries of one from answering the request of another.
    std::string directory = "case" + std::to_string(number++);
    Lay(directory, c.entries);
    // substr(4) drops "case" and keeps the number, so case3 is asked for as CASE3 and the
    // directory itself has to be found without regard to case too.
    EXPECT_EQ(ContentThrough(Here("CASE" + directory.substr(4) + "\\" + c.request)), c.opened);
  }
}

TEST_F(HostFileSystemTest, RefusedOpeningsNameTheirReason) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    Operation operation;
    std::string request;
    FileFailure expected;
  };
  // kNotFound means that only the last name is missing. kPathNotFound means that something before
  // it is missing or is no directory, and a trailing separator counts the file itself as such a
  // directory. A directory named as the file to open gives kAccessDenied in each of the three
  // operations.
  const Case cases[] = {
      {"missing file, reading", {}, Operation::kRead, "NONE.LST", FileFailure::kNotFound},
      {"missing file, writing", {}, Operation::kWrite, "NONE.LST", FileFailure::kNotFound},
      {"only a to z match without case",
       {"caf\xc3\xa9.txt"},
       Operation::kRead,
       "CAF\xc3\x89.TXT",
       FileFailure::kNotFound},
      {"missing directory, reading", {}, Operation::kRead, "NODIR\\X.LST", FileFailure::kPathNotFound},
      {"missing directory, creating", {}, Operation::kCreate, "NODIR\\X.LST", FileFailure::kPathNotFound},
      {"missing directory further down", {"sub/"}, Operation::kWrite, "SUB\\NODIR\\X.LST", FileFailure::kPathNotFound},
      {"file used as a directory, reading",
       {"file.txt"},
       Operation::kRead,
       "FILE.TXT\\X.LST",
       FileFailure::kPathNotFound},
      {"file used as a directory, creating",
       {"file.txt"},
       Operation::kCreate,
       "FILE.TXT\\X.LST",
       FileFailure::kPathNotFound},
      {"file named with a trailing separator",
       {"file.txt"},
       Operation::kRead,
       "FILE.TXT\\",
       FileFailure::kPathNotFound},
      {"dangling link used as a directory",
       {"gone -> nowhere"},
       Operation::kRead,
       "GONE\\X.LST",
       FileFailure::kPathNotFound},
      // Creation follows the link; what is missing then is a directory of the path.
      {"created through a link into a missing directory",
       {"dangle -> nodir/x.lst"},
       Operation::kCreate,
       "DANGLE",
       FileFailure::kPathNotFound},
      {"dangling link opened for reading",
       {"dangle -> nodir/x.lst"},
       Operation::kRead,
       "DANGLE",
       FileFailure::kNotFound},
      {"directory opened for reading", {"sub/"}, Operation::kRead, "SUB", FileFailure::kAccessDenied},
      {"link to a directory opened for reading",
       {"real/", "via -> real"},
       Operation::kRead,
       "VIA",
       FileFailure::kAccessDenied},
      {"directory opened for writing", {"sub/"}, Operation::kWrite, "SUB", FileFailure::kAccessDenied},
      {"directory created over", {"sub/"}, Operation::kCreate, "SUB", FileFailure::kAccessDenied},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string directory = "case" + std::to_string(number++);
    Lay(directory, c.entries);
    EXPECT_EQ(Attempt(c.operation, Here("CASE" + directory.substr(4) + "\\" + c.request)), c.expected);
  }
}

TEST_F(HostFileSystemTest, OtherDrivesDoNotExist) {
  // A file x lies in the working directory so that a lookup that dropped the drive letter would
  // find it and be caught.
  WriteHostFile("x", "x");
  for (const char* path : {"D:\\X", "D:X", "A:\\", "d:x"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Attempt(Operation::kRead, path), FileFailure::kNoDevice);
    EXPECT_EQ(Attempt(Operation::kWrite, path), FileFailure::kNoDevice);
    EXPECT_EQ(Attempt(Operation::kCreate, path), FileFailure::kNoDevice);
  }
  // The refused creations must not have left a file here under any spelling.
  EXPECT_EQ(Listing("."), std::set<std::string>{"x"});
}

// The working directory and its ancestors are the directories themselves, not
// the first match of a lookup from the root: decoys spelt in capitals would win
// such a lookup.
TEST_F(HostFileSystemTest, WorkingDirectoryAndItsAncestorsMapOntoThemselves) {
  // The content tells the proper files from the decoys. In byte order PROJ comes before proj, and
  // it also equals the requested spelling, so it would win on both rules of an ordinary lookup.
  Lay(".", {"proj/work/uploads.lst", "proj/other/x.lst", "PROJ/OTHER/X.LST", "PROJ/WORK/UPLOADS.LST",
            "proj/WORK/UPLOADS.LST"});
  fs::current_path("proj/work");
  EXPECT_EQ(ContentThrough(Here("UPLOADS.LST")), "proj/work/uploads.lst");
  // proj is taken as the ancestor it is; only OTHER, which lies beside the working directory, is
  // then looked up inside it.
  EXPECT_EQ(ContentThrough("C:" + CanonicalOf(top_ / "proj") + "\\OTHER\\X.LST"), "proj/other/x.lst");
  EXPECT_EQ(ContentThrough("C:" + CanonicalOf(top_) + "/PROJ/WORK/UPLOADS.LST"), "proj/work/uploads.lst");
}

TEST_F(HostFileSystemTest, RootedPathIsLookedUpFromTheRoot) {
  Lay(".", {"Sub/x.lst"});
  // A working directory that shares nothing with the files but the root.
  fs::path outside = "/";
  for (const char* candidate : {"/dev", "/usr", "/etc"}) {
    // rfind with position 0 tests for a prefix. The added backslash makes it end at a whole name,
    // so that \USR would not count as an ancestor of \USR2\TMP. If no candidate fits, the root
    // itself is used.
    if (fs::is_directory(candidate) && CanonicalOf(top_).rfind(CanonicalOf(candidate) + "\\", 0) != 0) {
      outside = candidate;
      break;
    }
  }
  fs::current_path(outside);
  std::string top = "C:" + CanonicalOf(top_);
  EXPECT_EQ(ContentThrough(top + "\\SUB\\X.LST"), "Sub/x.lst");
  OpenResult created = host_->Create(top + "\\SUB\\DIR.SAV");
  ASSERT_EQ(created.failure, FileFailure::kNone);
  EXPECT_EQ(host_->Close(created.handle), FileFailure::kNone);
  // The new file landed in the existing Sub, not in a second directory called SUB, and took its
  // own name in capitals.
  EXPECT_EQ(Listing(top_ / "Sub"), (std::set<std::string>{"DIR.SAV", "x.lst"}));
  // The root is a directory like any other, so opening it as a file is refused in the same way.
  EXPECT_EQ(Attempt(Operation::kRead, "C:\\"), FileFailure::kAccessDenied);
}

TEST_F(HostFileSystemTest, CreatedFileGetsItsCanonicalName) {
  OpenResult created = host_->Create(Here("DIR.SAV"));
  ASSERT_EQ(created.failure, FileFailure::kNone);
  EXPECT_EQ(host_->Close(created.handle), FileFailure::kNone);
  EXPECT_EQ(Listing("."), std::set<std::string>{"DIR.SAV"});

  // An existing file of another case is the one that is opened and created.
  Lay("again", {"dir.sav"});
  // Each attempt closes its handle, so the creation that follows is not refused because of the
  // opening before it.
  EXPECT_EQ(Attempt(Operation::kWrite, Here("AGAIN\\DIR.SAV")), FileFailure::kNone);
  EXPECT_EQ(Attempt(Operation::kCreate, Here("AGAIN\\DIR.SAV")), FileFailure::kNone);
  // Creating over dir.sav must reuse that entry; a second one named DIR.SAV would show in this
  // listing.
  EXPECT_EQ(Listing("again"), std::set<std::string>{"dir.sav"});
}

TEST_F(HostFileSystemTest, WorksInALongWorkingDirectoryOfLowerCaseNames) {
  fs::path deep = top_;
  // Each name has 49 bytes, 50 with its separator, so the five add 250 to top_. Under
  // /tmp/bwfsXXXXXX, which is 15 bytes, the path has 265.
  for (int i = 0; i < 5; ++i) deep /= "a rather long lower-case directory name, number " + std::to_string(i);
  fs::create_directories(deep);
  fs::current_path(deep);
  ASSERT_GT(deep.string().size(), 256u);  // beyond the first getcwd buffer as well

  std::optional<std::string> current = host_->CurrentDirectory('C');
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(*current, CanonicalOf(deep));

  WriteHostFile("uploads.lst", "the list");
  // Lies one level up, so that the lookup of an ancestor is tried at this length as well as that
  // of the working directory.
  WriteHostFile(deep.parent_path() / "brndl.cfg", "one up");
  EXPECT_EQ(ContentThrough("C:" + *current + "\\UPLOADS.LST"), "the list");
  EXPECT_EQ(ContentThrough("C:" + CanonicalOf(deep.parent_path()) + "\\BRNDL.CFG"), "one up");

  OpenResult created = host_->Create("C:" + *current + "\\DIR.SAV");
  ASSERT_EQ(created.failure, FileFailure::kNone);
  EXPECT_EQ(host_->Write(created.handle, "saved", 5).count, 5u);
  EXPECT_EQ(host_->Close(created.handle), FileFailure::kNone);
  EXPECT_EQ(HostContent(deep / "DIR.SAV"), "saved");
}

TEST_F(HostFileSystemTest, WritingKeepsTheContentUntilItIsCut) {
  const std::string old(1000, 'o');
  WriteHostFile("list.txt", old);
  OpenResult opened = host_->OpenExisting(Here("LIST.TXT"), OpenAccess::kWrite);
  ASSERT_EQ(opened.failure, FileFailure::kNone);
  EXPECT_EQ(host_->Close(opened.handle), FileFailure::kNone);
  // Opening for writing alone must not shorten the file; all 1000 bytes are still there.
  EXPECT_EQ(HostContent("list.txt"), old);

  // The cut also goes back to the start, or the next bytes would land behind a hole.
  opened = host_->OpenExisting(Here("LIST.TXT"), OpenAccess::kWrite);
  ASSERT_EQ(opened.failure, FileFailure::kNone);
  // Moves the file position to 10, which gives the cut below something to reset.
  EXPECT_EQ(host_->Write(opened.handle, "0123456789", 10).count, 10u);
  EXPECT_EQ(host_->CutToZero(opened.handle), FileFailure::kNone);
  EXPECT_EQ(fs::file_size("list.txt"), 0u);
  // Were the position still at 10, these two bytes would make a file of 12 bytes that starts with
  // ten zeros, and the final comparison would fail.
  TransferResult written = host_->Write(opened.handle, "xy", 2);
  EXPECT_EQ(written.count, 2u);
  EXPECT_EQ(written.failure, FileFailure::kNone);
  EXPECT_EQ(host_->Close(opened.handle), FileFailure::kNone);
  EXPECT_EQ(HostContent("list.txt"), "xy");
}

TEST_F(HostFileSystemTest, DeviceWithoutLengthIsNotCutAndRefusesFullWrites) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this host has no /dev/full";
  // The link gives the device an ordinary name in the working directory, so it is reached the way
  // an output file would be.
  fs::create_symlink("/dev/full", "DIR.SAV");
  OpenResult opened = host_->OpenExisting(Here("DIR.SAV"), OpenAccess::kWrite);
  ASSERT_EQ(opened.failure, FileFailure::kNone);
  // The device has no length to cut, and that must count as success. Only the write that follows
  // reports the lack of space, with nothing transferred.
  EXPECT_EQ(host_->CutToZero(opened.handle), FileFailure::kNone);
  const std::string block(kBlock, 'x');
  TransferResult written = host_->Write(opened.handle, block.data(), block.size());
  EXPECT_EQ(written.count, 0u);
  EXPECT_EQ(written.failure, FileFailure::kNoSpace);
  EXPECT_EQ(host_->Close(opened.handle), FileFailure::kNone);
  // The opening went through the link; it was not replaced by a regular file of that name.
  EXPECT_TRUE(fs::is_symlink("DIR.SAV"));
}

// The process the note of a held file names: this one's id where the
// kernel's table of locks names the files here by the device and inode that
// stat gives (it need not on every file system), else 0, the host not
// telling. Found with a lock of the test's own, as /proc/self/fdinfo shows it.
std::int64_t HolderToldHere(pid_t holder) {
#ifdef __linux__
  // The probe lies in the working directory, so it is on the same file system as the files whose
  // holder is asked for.
  const int probe = ::open("lock-probe", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  struct stat status {};
  // Each step runs only if the one before it worked; any failure leads to the answer 0.
  bool told = probe >= 0 && ::flock(probe, LOCK_EX) == 0 && ::fstat(probe, &status) == 0;
  if (told) {
    char where[64];
    // Builds the field as the kernel prints it: device 8:1 and inode 1234 give " 08:01:1234 ". The
    // blanks on both sides keep inode 123 from matching 1234.
    std::snprintf(where, sizeof where, " %02x:%02x:%llu ", ::major(status.st_dev), ::minor(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(probe));
    std::string line;
    // From here on only a matching line counts; having taken the lock is not enough.
    told = false;
    while (std::getline(info, line)) {
      if (line.starts_with("lock:") && line.find(" FLOCK ") != std::string::npos) told = line.find(where) != line.npos;
    }
  }
  // Closing the only descriptor also gives up the probe's lock.
  if (probe >= 0) ::close(probe);
  ::unlink("lock-probe");
  return told ? holder : 0;
#else
  static_cast<void>(holder);
  return 0;
#endif
}

// The holders the note of a held file names where the host tells it: the
// process `holder`, a fork of this test (so its command and executable).
std::vector<LockHolder> HoldersToldHere(pid_t holder) {
  if (HolderToldHere(holder) == 0) return {};
  std::string command = HostContent("/proc/self/comm");
  while (!command.empty() && command.back() == '\n') command.pop_back();
  return {{holder, command, true}};
}

// A file opened for writing keeps a second writer out until it is closed: the
// second opening, of the file as it is or created over, is refused as held by
// another writer, names the process that holds it where the kernel's table of
// locks shows it, and leaves the file as it was; a reader is let in.
TEST_F(HostFileSystemTest, AFileBeingWrittenKeepsASecondWriterOut) {
  WriteHostFile("DIR.SAV", "old\r\n");
  OpenResult first = host_->OpenExisting(Here("DIR.SAV"), OpenAccess::kWrite);
  ASSERT_EQ(first.failure, FileFailure::kNone);
  EXPECT_EQ(first.unlockedReason, "") << "this file system takes the lock";
  // Another opening of the file, as a second run's would be, with a file
  // system of its own.
  const std::unique_ptr<FileSystem> second = MakeHostFileSystem();
  for (const Operation operation : {Operation::kWrite, Operation::kCreate}) {
    SCOPED_TRACE(operation == Operation::kWrite ? "opened" : "created over");
    const OpenResult refused = operation == Operation::kWrite
                                   ? second->OpenExisting(Here("dir.sav"), OpenAccess::kWrite)
                                   : second->Create(Here("DIR.SAV"));
    EXPECT_EQ(refused.failure, FileFailure::kLocked);
    const HostFailureNote note = second->LastFailure();
    EXPECT_TRUE(note.heldByAnotherWriter);
    EXPECT_TRUE(note.hostPath.ends_with("DIR.SAV")) << note.hostPath;
    EXPECT_EQ(note.lock.holders, HoldersToldHere(::getpid())) << "this process holds it";
    EXPECT_FALSE(note.lock.shared);
    EXPECT_EQ(note.lock.lockedPath, "") << "no link";
  }
  const OpenResult reader = second->OpenExisting(Here("DIR.SAV"), OpenAccess::kRead);
  EXPECT_EQ(reader.failure, FileFailure::kNone) << "a reader is let in";
  if (reader.failure == FileFailure::kNone) {
    EXPECT_EQ(second->Close(reader.handle), FileFailure::kNone);
  }
  EXPECT_EQ(HostContent("DIR.SAV"), "old\r\n");
  EXPECT_EQ(host_->Close(first.handle), FileFailure::kNone);
  EXPECT_EQ(Attempt(Operation::kWrite, Here("DIR.SAV")), FileFailure::kNone) << "closed, it holds nothing";
}

// The hold belongs to the process that opened the file, is named by its id,
// and goes with it however it ends: a holder killed with SIGKILL leaves
// nothing behind.
TEST_F(HostFileSystemTest, AHoldOfAnotherProcessNamesItAndGoesWhenItIsKilled) {
  WriteHostFile("DIR.SAV", "old\r\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string path = Here("DIR.SAV");
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  // Whatever fails below, the holder does not outlive the test.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{holder};
  if (holder == 0) {
    const std::unique_ptr<FileSystem> own = MakeHostFileSystem();
    const OpenResult held = own->OpenExisting(path, OpenAccess::kWrite);
    const char said = held.failure == FileFailure::kNone ? 'y' : 'n';
    if (::write(ready[1], &said, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char said = 0;
  ASSERT_EQ(::read(ready[0], &said, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(said, 'y') << "the holder could not open the file";

  EXPECT_EQ(host_->OpenExisting(path, OpenAccess::kWrite).failure, FileFailure::kLocked);
  EXPECT_EQ(host_->LastFailure().lock.holders, HoldersToldHere(holder));
  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  reaper.pid = 0;
  EXPECT_EQ(Attempt(Operation::kWrite, path), FileFailure::kNone);
  EXPECT_EQ(HostContent("DIR.SAV"), "old\r\n");
}

// A device is shared by every program of the host, and two writers of
// /dev/null are no harm: it is not held.
TEST_F(HostFileSystemTest, ADeviceOpenedForWritingIsNotHeld) {
  OpenResult first = host_->OpenExisting("C:\\DEV\\NULL", OpenAccess::kWrite);
  ASSERT_EQ(first.failure, FileFailure::kNone);
  // The first handle is still open here, which is what would make a regular file refuse this
  // attempt.
  EXPECT_EQ(Attempt(Operation::kWrite, "C:\\DEV\\NULL"), FileFailure::kNone);
  // Leaving a device unheld is the rule and not a failure to lock, so no reason is given.
  EXPECT_EQ(first.unlockedReason, "");
  EXPECT_EQ(host_->Close(first.handle), FileFailure::kNone);
}

TEST_F(HostFileSystemTest, IdentityFollowsTheFileNotItsName) {
  WriteHostFile("a.txt", "a");
  WriteHostFile("d.txt", "d");
  fs::create_hard_link("a.txt", "b.txt");
  fs::create_symlink("a.txt", "c.txt");
  std::vector<std::optional<FileIdentity>> identities;
  // The handles stay open until the end, so the four identities are those of files open at the
  // same time.
  std::vector<FileHandle> handles;
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
    OpenResult opened = host_->OpenExisting(Here(name), OpenAccess::kRead);
    ASSERT_EQ(opened.failure, FileFailure::kNone) << name;
    identities.push_back(host_->Identity(opened.handle));
    handles.push_back(opened.handle);
  }
  // A writer is let in while readers have the file open, the counterpart of a reader being let in
  // beside a writer.
  OpenResult writing = host_->OpenExisting(Here("a.txt"), OpenAccess::kWrite);
  ASSERT_EQ(writing.failure, FileFailure::kNone);
  ASSERT_TRUE(identities[0].has_value());
  EXPECT_EQ(identities[1], identities[0]) << "hard link";
  EXPECT_EQ(identities[2], identities[0]) << "symbolic link";
  EXPECT_EQ(host_->Identity(writing.handle), identities[0]) << "opened for writing";
  EXPECT_NE(identities[3], identities[0]) << "another file";
  handles.push_back(writing.handle);
  for (FileHandle handle : handles) EXPECT_EQ(host_->Close(handle), FileFailure::kNone);
}

// An inode number is only unique on its own file system, so the identity
// holds the device as well: both as stat gives them, for a file here and for
// /dev/null, which lies on a file system of its own on the usual hosts.
TEST_F(HostFileSystemTest, IdentityIsTheDeviceAndTheInodeThatStatGives) {
  WriteHostFile("a.txt", "a");
  struct Case {
    std::string request;
    fs::path host;
  };
  const Case cases[] = {{Here("A.TXT"), top_ / "a.txt"}, {"C:\\DEV\\NULL", "/dev/null"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host.string());
    struct stat status {};
    // stat follows symbolic links, so the numbers are those of the file that an opening reaches.
    ASSERT_EQ(::stat(c.host.c_str(), &status), 0);
    OpenResult opened = host_->OpenExisting(c.request, OpenAccess::kRead);
    ASSERT_EQ(opened.failure, FileFailure::kNone);
    const std::optional<FileIdentity> identity = host_->Identity(opened.handle);
    // Closed before the assertion, which would leave the test with the handle still open if it
    // failed.
    EXPECT_EQ(host_->Close(opened.handle), FileFailure::kNone);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->device, static_cast<std::uint64_t>(status.st_dev)) << "the device";
    EXPECT_EQ(identity->file, static_cast<std::uint64_t>(status.st_ino)) << "the inode";
  }
}

TEST_F(HostFileSystemTest, BlocksGoOutWholeAndComeBackThenTheEnd) {
  std::string content;
  // As 7 and 251 have no common factor, each byte value from 0 to 250 occurs, line ends included,
  // and the pattern repeats every 251 bytes. That does not line up with 512: byte 0 is 0 and byte
  // 512 is 70, so a block from the wrong place shows.
  for (int i = 0; i < 1300; ++i) content += static_cast<char>(i * 7 % 251);
  OpenResult created = host_->Create(Here("DATA.BIN"));
  ASSERT_EQ(created.failure, FileFailure::kNone);
  TransferResult written = host_->Write(created.handle, content.data(), content.size());
  EXPECT_EQ(written.count, content.size());
  EXPECT_EQ(written.failure, FileFailure::kNone);
  EXPECT_EQ(host_->Close(created.handle), FileFailure::kNone);
  EXPECT_EQ(HostContent("DATA.BIN"), content);

  OpenResult opened = host_->OpenExisting(Here("DATA.BIN"), OpenAccess::kRead);
  ASSERT_EQ(opened.failure, FileFailure::kNone);
  char buffer[kBlock];
  std::size_t offset = 0;
  // The 1300 bytes come as 512, 512 and 276, then zero twice: the end is not a failure, and
  // reading there again gives the same answer.
  for (std::size_t expected : {kBlock, kBlock, content.size() - 2 * kBlock, std::size_t{0}, std::size_t{0}}) {
    TransferResult got = host_->Read(opened.handle, buffer, sizeof buffer);
    EXPECT_EQ(got.failure, FileFailure::kNone);
    ASSERT_EQ(got.count, expected) << "at offset " << offset;
    EXPECT_EQ(std::string(buffer, got.count), content.substr(offset, expected));
    offset += got.count;
  }
  EXPECT_EQ(host_->Close(opened.handle), FileFailure::kNone);
}

// Permission bits do not bind root, so when the tests run as root each attempt
// is made in a child that has given root up.
constexpr uid_t kNobody = 65534;

// Gives the failure class of the attempt, or nothing when no ordinary user could be had. The
// attempt may run in a child, so only its result and its effect on the disk reach the caller, not
// changes to variables.
std::optional<FileFailure> AsOrdinaryUser(const std::function<FileFailure()>& attempt) {
  if (::geteuid() != 0) return attempt();
  pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // The user id goes last, because without root the process may no longer change its groups.
    // Status 255 is kept for this failure; other statuses carry the FileFailure value itself,
    // which has to fit below it.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(255);
    }
    ::_exit(static_cast<int>(attempt()));
  }
  int status = 0;
  // A child ended by a signal has no exit status to read, so it counts as no answer too.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) {
    return std::nullopt;
  }
  return static_cast<FileFailure>(WEXITSTATUS(status));
}

bool HandOver(const fs::path& top) {
  // Without root the files already belong to the user who makes the attempts.
  if (::geteuid() != 0) return true;
  // The owner's permission bits apply only to the owner, so top itself and all below it must
  // belong to the user the child becomes. lchown changes a link itself and leaves its target
  // alone.
  if (::lchown(top.c_str(), kNobody, kNobody) != 0) return false;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
    if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
  }
  return true;
}

TEST_F(HostFileSystemTest, PermissionBitsRefuseAccess) {
  Lay(".", {"ro.txt", "wo.txt", "rodir/", "nosearch/x.txt"});
  ASSERT_TRUE(HandOver(top_)) << "could not give the test files to an ordinary user";
  // 0444 takes away writing and 0200 reading. On directories, 0555 forbids new entries, and 0600
  // lacks the search bit, so names inside cannot be opened even by the owner.
  Restrict("ro.txt", 0444);
  Restrict("wo.txt", 0200);
  Restrict("rodir", 0555);
  Restrict("nosearch", 0600);
  struct Case {
    const char* what;
    Operation operation;
    std::string request;
    FileFailure expected;
  };
  const Case cases[] = {
      {"read-only file opened for reading", Operation::kRead, "RO.TXT", FileFailure::kNone},
      {"read-only file opened for writing", Operation::kWrite, "RO.TXT", FileFailure::kAccessDenied},
      {"read-only file created over", Operation::kCreate, "RO.TXT", FileFailure::kAccessDenied},
      {"write-only file opened for reading", Operation::kRead, "WO.TXT", FileFailure::kAccessDenied},
      {"new file in a read-only directory", Operation::kCreate, "RODIR\\NEW.TXT", FileFailure::kAccessDenied},
      {"file in a directory that may not be searched", Operation::kRead, "NOSEARCH\\X.TXT", FileFailure::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Spelled before AsOrdinaryUser forks, so the child does not have to ask for the working
    // directory itself.
    std::string path = Here(c.request);
    std::optional<FileFailure> failure = AsOrdinaryUser([&] { return Attempt(c.operation, path); });
    if (!failure) GTEST_SKIP() << "running as root, and a child could not give root up";
    EXPECT_EQ(*failure, c.expected);
  }
  // A child's creation would show on the shared disk, so this also covers the attempts made
  // outside this process.
  EXPECT_FALSE(fs::exists("rodir/NEW.TXT"));
}

}  // namespace
}  // namespace bw::platform
