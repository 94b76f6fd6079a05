#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "files/host_path_win32.h"
#include "support/run_error_code.h"
#include "textfile/text_files.h"

namespace bw::platform {
namespace {

namespace fs = std::filesystem;
using bw::testing::RunErrorCode;

constexpr std::size_t kBlock = 512;

void WriteHostFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string HostContent(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How the program spells a Windows directory from its root: the drive left
// off, code page 437, a to z in capitals.
std::string CanonicalOf(const fs::path& directory) {
  std::string canonical = PathBytesFromWide(directory.wstring().substr(2));
  for (char& byte : canonical) {
    if (byte == '/') byte = '\\';
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return canonical;
}

// Whether this system refuses to open a read-only file for writing. Wine run
// by root does not: it maps the attribute onto the host's permission bits,
// which root passes.
bool ReadOnlyIsEnforced(const fs::path& file) {
  HANDLE probe = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return true;
  ::CloseHandle(probe);
  return false;
}

// A letter that names no drive of this system.
char MissingDrive() {
  const DWORD drives = ::GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if ((drives >> (letter - 'A') & 1u) == 0) return letter;
  }
  return 0;
}

// A fresh directory under the system's temporary directory, made the current
// one for the test and removed afterwards.
class Win32FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t unique[MAX_PATH];
    const fs::path temp = fs::temp_directory_path();
    ASSERT_NE(::GetTempFileNameW(temp.c_str(), L"bw", 0, unique), 0u);
    fs::remove(unique);
    top_ = fs::path(unique);
    fs::create_directories(top_);
    previous_ = fs::current_path();
    fs::current_path(top_);
  }

  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(top_, ignored)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(top_, ignored);
  }

  // The full canonical name of `name` in the test's directory.
  std::string Canonical(std::string_view name) const {
    return std::string(1, host_->CurrentDrive()) + ":" + CanonicalOf(top_) + "\\" + std::string(name);
  }

  fs::path top_;
  fs::path previous_;
  std::unique_ptr<FileSystem> host_ = MakeHostFileSystem();
};

TEST_F(Win32FileSystemTest, CurrentDriveAndDirectoryAreTheSystemsOwn) {
  const std::wstring native = top_.wstring();
  ASSERT_EQ(native[1], L':');
  EXPECT_EQ(host_->CurrentDrive(), static_cast<char>(::towupper(native[0])));
  EXPECT_EQ(host_->CurrentDirectory(host_->CurrentDrive()), CanonicalOf(top_));
  EXPECT_EQ(host_->CurrentDirectory(static_cast<char>(::towlower(native[0]))), CanonicalOf(top_)) << "either case";

  fs::create_directory(top_ / L"Mixed case.dir");
  fs::current_path(top_ / L"Mixed case.dir");
  EXPECT_EQ(host_->CurrentDirectory(host_->CurrentDrive()), CanonicalOf(top_) + "\\MIXED CASE.DIR");

  const char missing = MissingDrive();
  ASSERT_NE(missing, 0) << "every letter from Q to Y is a drive";
  EXPECT_EQ(host_->CurrentDirectory(missing), std::nullopt);
  EXPECT_EQ(host_->CurrentDirectory('1'), std::nullopt);
}

// Create, write past a block, read back in blocks, cut, and the end of data.
TEST_F(Win32FileSystemTest, CreatesWritesReadsAndCuts) {
  std::string content;
  for (int i = 0; i < 1300; ++i) content += static_cast<char>('A' + i % 26);
  OpenResult created = host_->Create(Canonical("NEW.TXT"));
  ASSERT_EQ(created.failure, FileFailure::kNone);
  EXPECT_EQ(host_->Write(created.handle, content.data(), content.size()).count, content.size());
  EXPECT_EQ(host_->Close(created.handle), FileFailure::kNone);
  EXPECT_EQ(HostContent(top_ / "NEW.TXT"), content);

  OpenResult reading = host_->OpenExisting(Canonical("new.txt"), OpenAccess::kRead);
  ASSERT_EQ(reading.failure, FileFailure::kNone) << "names are found in any letter case";
  std::string back;
  char block[kBlock];
  std::vector<std::size_t> counts;
  while (true) {
    TransferResult read = host_->Read(reading.handle, block, kBlock);
    ASSERT_EQ(read.failure, FileFailure::kNone);
    counts.push_back(read.count);
    if (read.count == 0) break;
    back.append(block, read.count);
  }
  EXPECT_EQ(back, content);
  EXPECT_EQ(counts, (std::vector<std::size_t>{512, 512, 276, 0}));
  EXPECT_EQ(host_->Close(reading.handle), FileFailure::kNone);

  // Opening for writing keeps the content; the cut empties it and writes
  // start at the beginning.
  OpenResult writing = host_->OpenExisting(Canonical("NEW.TXT"), OpenAccess::kWrite);
  ASSERT_EQ(writing.failure, FileFailure::kNone);
  EXPECT_EQ(HostContent(top_ / "NEW.TXT"), content);
  EXPECT_EQ(host_->CutToZero(writing.handle), FileFailure::kNone);
  EXPECT_EQ(fs::file_size(top_ / "NEW.TXT"), 0u);
  EXPECT_EQ(host_->Write(writing.handle, "abc\r\n", 5).count, 5u);
  EXPECT_EQ(host_->Close(writing.handle), FileFailure::kNone);
  EXPECT_EQ(HostContent(top_ / "NEW.TXT"), "abc\r\n");
}

// A file being written is shared with readers only: another program, and the
// program itself, may read it meanwhile, but a second writer (another run,
// opening it or creating it over) meets a sharing violation, noted as held by
// another writer, and the file is left as it is. Once the first is closed, the
// next writer goes through.
TEST_F(Win32FileSystemTest, AFileBeingWrittenIsSharedWithReadersOnly) {
  WriteHostFile(top_ / "SHARED.TXT", "old");
  OpenResult writing = host_->OpenExisting(Canonical("SHARED.TXT"), OpenAccess::kWrite);
  ASSERT_EQ(writing.failure, FileFailure::kNone);
  EXPECT_EQ(writing.unlockedReason, "");
  OpenResult reading = host_->OpenExisting(Canonical("SHARED.TXT"), OpenAccess::kRead);
  ASSERT_EQ(reading.failure, FileFailure::kNone) << "a second opening for reading while it is open for writing";
  EXPECT_EQ(HostContent(top_ / "SHARED.TXT"), "old") << "another program reads it meanwhile";
  const std::unique_ptr<FileSystem> other = MakeHostFileSystem();
  for (const bool create : {false, true}) {
    SCOPED_TRACE(create ? "created over" : "opened");
    const OpenResult second = create ? other->Create(Canonical("SHARED.TXT"))
                                     : other->OpenExisting(Canonical("shared.txt"), OpenAccess::kWrite);
    EXPECT_EQ(second.failure, FileFailure::kLocked) << "a second writer";
    EXPECT_TRUE(other->LastFailure().heldByAnotherWriter);
    EXPECT_TRUE(other->LastFailure().lock.holders.empty()) << "Windows does not tell who holds it";
    if (second.failure == FileFailure::kNone) other->Close(second.handle);
  }
  EXPECT_EQ(HostContent(top_ / "SHARED.TXT"), "old") << "neither cut nor written";
  ASSERT_EQ(host_->CutToZero(writing.handle), FileFailure::kNone);
  ASSERT_EQ(host_->Write(writing.handle, "new", 3).count, 3u);
  char block[kBlock];
  TransferResult read = host_->Read(reading.handle, block, kBlock);
  EXPECT_EQ(std::string(block, read.count), "new");
  host_->Close(reading.handle);
  host_->Close(writing.handle);
  OpenResult next = other->OpenExisting(Canonical("SHARED.TXT"), OpenAccess::kWrite);
  EXPECT_EQ(next.failure, FileFailure::kNone) << "once the first writer is closed";
  if (next.failure == FileFailure::kNone) other->Close(next.handle);
}

TEST_F(Win32FileSystemTest, IdentityFollowsTheFileNotItsName) {
  WriteHostFile(top_ / "ONE.TXT", "1");
  WriteHostFile(top_ / "TWO.TXT", "2");
  std::vector<std::optional<FileIdentity>> identities;
  for (const std::string& name : {Canonical("ONE.TXT"), Canonical("one.txt"), Canonical("TWO.TXT")}) {
    OpenResult opened = host_->OpenExisting(name, OpenAccess::kRead);
    ASSERT_EQ(opened.failure, FileFailure::kNone) << name;
    identities.push_back(host_->Identity(opened.handle));
    host_->Close(opened.handle);
  }
  ASSERT_TRUE(identities[0].has_value());
  EXPECT_EQ(identities[1], identities[0]);
  EXPECT_NE(identities[2], identities[0]);

  // A hard link is another name of the same file.
  ASSERT_TRUE(::CreateHardLinkW((top_ / L"LINK.TXT").c_str(), (top_ / L"ONE.TXT").c_str(), nullptr));
  OpenResult linked = host_->OpenExisting(Canonical("LINK.TXT"), OpenAccess::kWrite);
  ASSERT_EQ(linked.failure, FileFailure::kNone);
  EXPECT_EQ(host_->Identity(linked.handle), identities[0]);
  host_->Close(linked.handle);
}

// The names of the current directory reach the system as it has them, also
// characters that code page 437 lacks (they read as '?' in the canonical form).
TEST_F(Win32FileSystemTest, CurrentDirectoryWithCharactersOutsideTheCodePage) {
  const fs::path odd = top_ / L"bbs-\u017c\u0107" / L"sub";
  fs::create_directories(odd);
  WriteHostFile(odd / "LIST.TXT", "inside");
  WriteHostFile(odd.parent_path() / "UP.TXT", "above");
  fs::current_path(odd);
  EXPECT_EQ(host_->CurrentDirectory(host_->CurrentDrive()), CanonicalOf(top_) + "\\BBS-??\\SUB");

  TextFiles files(*host_);
  std::string line;
  ASSERT_EQ(RunErrorCode([&] { files.OpenForReading("LIST.TXT", 10); }), 0);
  files.ReadLine(10, line);
  EXPECT_EQ(line, "inside");
  files.Close(10);
  ASSERT_EQ(RunErrorCode([&] { files.OpenForReading("..\\UP.TXT", 10); }), 0) << "an ancestor of it";
  files.ReadLine(10, line);
  EXPECT_EQ(line, "above");
  files.Close(10);
  ASSERT_EQ(RunErrorCode([&] { files.OpenForWriting("DIR.SAV", 11); }), 0);
  files.WriteLine(11, "out");
  files.Close(11);
  EXPECT_EQ(HostContent(odd / "DIR.SAV"), "out\r\n");
}

// Each way an opening fails on this system, through the text-file layer, with
// the code the run ends with.
TEST_F(Win32FileSystemTest, RefusedOpeningsGiveTheirCodes) {
  WriteHostFile(top_ / "LIST.TXT", "list\r\n");
  WriteHostFile(top_ / "READONLY.TXT", "kept");
  ::SetFileAttributesW((top_ / L"READONLY.TXT").c_str(), FILE_ATTRIBUTE_READONLY);
  fs::create_directory(top_ / "SUB");
  const char missing = MissingDrive();
  ASSERT_NE(missing, 0);
  const std::string drive(1, missing);

  struct Case {
    const char* what;
    std::string path;
    bool forWriting;
    int code;
  };
  const bool readOnlyEnforced = ReadOnlyIsEnforced(top_ / "READONLY.TXT");
  const Case cases[] = {
      {"an existing file", "LIST.TXT", false, 0},
      {"in lower case", "list.txt", false, 0},
      {"its full name", Canonical("LIST.TXT"), false, 0},
      {"on the current drive from its root", CanonicalOf(top_) + "\\LIST.TXT", false, 0},
      {"a missing file", "NONE.TXT", false, 53},
      {"a missing directory", "NOSUCH\\LIST.TXT", false, 76},
      {"a missing directory, writing", "NOSUCH\\DIR.SAV", true, 76},
      {"a file named as a directory", "LIST.TXT\\X", false, 76},
      {"a directory", "SUB", false, 75},
      {"a directory, writing", "SUB", true, 75},
      {"a read-only file, writing", "READONLY.TXT", true, 75},
      {"a missing drive", drive + ":LIST.TXT", false, 68},
      {"a missing drive from its root", drive + ":\\LIST.TXT", false, 68},
      {"a missing drive, writing", drive + ":\\DIR.SAV", true, 68},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.what << ": " << test.path);
    if (test.path == "READONLY.TXT" && !readOnlyEnforced) {
      std::cout << "[ SKIPPED  ] " << test.what << ": this system lets it be written\n";
      continue;
    }
    TextFiles files(*host_);
    EXPECT_EQ(RunErrorCode([&] {
                if (test.forWriting) {
                  files.OpenForWriting(test.path, 11);
                } else {
                  files.OpenForReading(test.path, 10);
                }
              }),
              test.code);
    files.CloseAll();
  }
  EXPECT_EQ(HostContent(top_ / "READONLY.TXT"), "kept");
  EXPECT_FALSE(fs::exists(top_ / "DIR.SAV"));
}

// Another program that holds the file without sharing it: a sharing
// conflict, 70, and the file is left as it is.
TEST_F(Win32FileSystemTest, ASharingConflictIsPermissionDenied) {
  WriteHostFile(top_ / "HELD.TXT", "held\r\n");
  HANDLE held = ::CreateFileW((top_ / L"HELD.TXT").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TextFiles files(*host_);
  EXPECT_EQ(RunErrorCode([&] { files.OpenForReading("HELD.TXT", 10); }), 70);
  EXPECT_EQ(RunErrorCode([&] { files.OpenForWriting("HELD.TXT", 11); }), 70);
  ::CloseHandle(held);
  EXPECT_EQ(HostContent(top_ / "HELD.TXT"), "held\r\n");
}

// cmd's >DIR.SAV holds DIR.SAV open for writing before the program starts,
// and the writer's opening, shared with readers only, would meet a sharing
// violation (70) first. The identity is told all the same, through a handle
// for the attributes alone, so the opening is refused as the file a standard
// stream writes into (55), by any of its names, and the file is left as it was.
TEST_F(Win32FileSystemTest, AFileTheShellHoldsIsToldByItsIdentityBeforeItsOpening) {
  WriteHostFile(top_ / "DIR.SAV", "old\r\n");
  HANDLE shell = ::CreateFileW((top_ / L"DIR.SAV").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(shell, INVALID_HANDLE_VALUE);
  const std::optional<FileIdentity> identity = host_->IdentityAt(Canonical("DIR.SAV"));
  ASSERT_TRUE(identity.has_value());
  ASSERT_TRUE(::CreateHardLinkW((top_ / L"LINK.SAV").c_str(), (top_ / L"DIR.SAV").c_str(), nullptr));
  EXPECT_EQ(host_->IdentityAt(Canonical("link.sav")), identity);
  EXPECT_EQ(host_->IdentityAt(Canonical("NONE.SAV")), std::nullopt);
  WriteHostFile(top_ / "OTHER.TXT", "other");
  EXPECT_NE(host_->IdentityAt(Canonical("OTHER.TXT")), identity);

  TextFiles unguarded(*host_);
  EXPECT_EQ(RunErrorCode([&] { unguarded.OpenForWriting("DIR.SAV", 11); }), 70) << "without the comparison";
  TextFiles files(*host_);
  files.GuardAgainst(*identity, "standard output");
  EXPECT_EQ(RunErrorCode([&] { files.OpenForWriting("DIR.SAV", 11); }), 55);
  EXPECT_EQ(RunErrorCode([&] { files.OpenForWriting("LINK.SAV", 11); }), 55);
  EXPECT_EQ(RunErrorCode([&] { files.OpenForReading("DIR.SAV", 10); }), 55);
  ::CloseHandle(shell);
  EXPECT_EQ(HostContent(top_ / "DIR.SAV"), "old\r\n");
}

// A range locked by another program: the read of it is a lock conflict, 70.
TEST_F(Win32FileSystemTest, AReadOfALockedRangeIsPermissionDenied) {
  WriteHostFile(top_ / "HELD.TXT", "held\r\n");
  TextFiles files(*host_);
  ASSERT_EQ(RunErrorCode([&] { files.OpenForReading("HELD.TXT", 10); }), 0);
  HANDLE locker =
      ::CreateFileW((top_ / L"HELD.TXT").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  ASSERT_TRUE(::LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1024, 0, &whole));
  HANDLE probe = ::CreateFileW((top_ / L"HELD.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  char byte = 0;
  DWORD count = 0;
  const bool enforced = !::ReadFile(probe, &byte, 1, &count, nullptr);
  ::CloseHandle(probe);
  if (!enforced) {
    ::CloseHandle(locker);
    files.CloseAll();
    GTEST_SKIP() << "this system lets a locked range be read";
  }
  std::string line;
  EXPECT_EQ(RunErrorCode([&] { files.ReadLine(10, line); }), 70) << "a read of a locked range";
  ::UnlockFileEx(locker, 0, 1024, 0, &whole);
  ::CloseHandle(locker);
  files.CloseAll();
}

// The same file under another spelling while it is open for reading: "File
// already open", and the file keeps its content.
TEST_F(Win32FileSystemTest, TheListReachedByAnotherSpellingIsNotWritten) {
  WriteHostFile(top_ / "DIR.SAV", "the list\r\n");
  ASSERT_TRUE(::CreateHardLinkW((top_ / L"ALIAS.LST").c_str(), (top_ / L"DIR.SAV").c_str(), nullptr));
  std::string fullWithSlashes = Canonical("DIR.SAV");
  for (char& byte : fullWithSlashes) {
    if (byte == '\\') byte = '/';
  }
  for (const std::string& list : {std::string("dir.sav"), fullWithSlashes, std::string("ALIAS.LST")}) {
    SCOPED_TRACE(list);
    TextFiles files(*host_);
    ASSERT_EQ(RunErrorCode([&] { files.OpenForReading(list, 10); }), 0);
    EXPECT_EQ(RunErrorCode([&] { files.OpenForWriting("DIR.SAV", 11); }), 55);
    files.CloseAll();
    EXPECT_EQ(HostContent(top_ / "DIR.SAV"), "the list\r\n");
  }
}

// A device has no length to cut; its writes go where they go.
TEST_F(Win32FileSystemTest, TheNullDeviceIsWrittenWithoutACut) {
  OpenResult device = host_->OpenExisting(Canonical("NUL"), OpenAccess::kWrite);
  ASSERT_EQ(device.failure, FileFailure::kNone);
  EXPECT_EQ(host_->CutToZero(device.handle), FileFailure::kNone);
  EXPECT_EQ(host_->Write(device.handle, "abc", 3).count, 3u);
  EXPECT_EQ(host_->Close(device.handle), FileFailure::kNone);
}

// A failure of the disk fails the operation at once: Windows shows no message
// box asking to retry while the file system is in use, and the mode is put
// back when it goes.
TEST(Win32FileSystem, FailsCriticalErrorsInsteadOfAskingTheUser) {
  const UINT found = ::GetErrorMode();
  ::SetErrorMode(0);
  {
    std::unique_ptr<FileSystem> host = MakeHostFileSystem();
    EXPECT_EQ(::GetErrorMode() & SEM_FAILCRITICALERRORS, static_cast<UINT>(SEM_FAILCRITICALERRORS));
  }
  EXPECT_EQ(::GetErrorMode(), 0u);
  ::SetErrorMode(found);
}

}  // namespace
}  // namespace bw::platform
