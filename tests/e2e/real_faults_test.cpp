// Faults of the real operating system through the built program. CI runs as
// root, for whom permission bits stop nothing, so the permission cases run
// the program as the unprivileged user "nobody" (switched to in the child
// before it starts); run by an ordinary user they run as that user. The full
// disk is a small tmpfs mounted for the test, which needs root; elsewhere the
// case is skipped with the reason.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/e2e_support.h"
#include "e2e/run_outcome.h"

namespace bw::e2e {
namespace {

const std::string kEntry = "PKZ204G.EXE    202574 02-01-93 PKZIP v2.04g";

struct User {
  uid_t uid;
  gid_t gid;
};

// Who runs the program: "nobody" when this is root, else this user itself.
// Nothing when root finds no such user.
std::optional<User> UnprivilegedUser() {
  if (geteuid() != 0) return User{geteuid(), getegid()};
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return std::nullopt;
  return User{nobody->pw_uid, nobody->pw_gid};
}

// A directory that `user` may enter and read, holding a copy of the program
// that it may run (the build tree may be closed to it).
struct Workplace {
  explicit Workplace(const User& user) : user(user) {
    chmod(dir.path().c_str(), 0755);
    std::filesystem::copy_file(ProgramPath(), dir / "brindlewheat");
    chmod((dir / "brindlewheat").c_str(), 0755);
  }
  void Put(const std::string& name, const std::string& content, mode_t mode, bool ownedByUser) {
    WriteFile(dir / name, content);
    chmod((dir / name).c_str(), mode);
    if (ownedByUser && geteuid() == 0) {
      EXPECT_EQ(chown((dir / name).c_str(), user.uid, user.gid), 0);
    }
  }
  // Runs the copy in `dir` as `user`, standard output into a file.
  RunResult Run() {
    RunOptions options;
    options.program = dir / "brindlewheat";
    options.inChild = [this] {
      return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0);
    };
    return RunIn(dir.path(), options);
  }

  User user;
  TempDir dir;
};

TEST(RealFaults, AReadOnlyDirSavIsAnAccessError) {
  const std::optional<User> user = UnprivilegedUser();
  if (!user) GTEST_SKIP() << "running as root and there is no user \"nobody\" to run the program as";
  Workplace place(*user);
  place.Put("BRNDL.CFG", "LIST.TXT\r\n32\r\nU\r\n", 0644, false);
  place.Put("LIST.TXT", kEntry + "\r\n", 0644, false);
  // The file is the user's own: only its permission bits refuse the writing.
  place.Put("DIR.SAV", "old\r\n", 0444, true);
  const std::uint64_t listBefore = Checksum(place.dir / "LIST.TXT");
  const RunResult result = place.Run();
  ASSERT_NE(result.exitStatus, 126) << "could not switch to the unprivileged user";
  EXPECT_EQ(ReportedMessage(result.output), MessageOf(75)) << result.output;
  EXPECT_EQ(result.exitStatus, 75);
  EXPECT_EQ(ReadFile(place.dir / "DIR.SAV"), "old\r\n");
  EXPECT_EQ(Checksum(place.dir / "LIST.TXT"), listBefore);
}

TEST(RealFaults, AnUnreadableListIsAnAccessErrorAndDirSavIsNotMade) {
  const std::optional<User> user = UnprivilegedUser();
  if (!user) GTEST_SKIP() << "running as root and there is no user \"nobody\" to run the program as";
  Workplace place(*user);
  place.Put("BRNDL.CFG", "LIST.TXT\r\n32\r\nU\r\n", 0644, false);
  place.Put("LIST.TXT", kEntry + "\r\n", 0000, true);
  const RunResult result = place.Run();
  ASSERT_NE(result.exitStatus, 126) << "could not switch to the unprivileged user";
  EXPECT_EQ(ReportedMessage(result.output), MessageOf(75)) << result.output;
  EXPECT_EQ(result.exitStatus, 75);
  EXPECT_FALSE(FileExists(place.dir / "DIR.SAV"));
}

// No DIR.SAV yet, and a working directory the user may not write to: the
// access error is the directory's, and the line for a person says so.
TEST(RealFaults, ADirectoryThatRefusesDirSavIsNamedAsTheCause) {
  const std::optional<User> user = UnprivilegedUser();
  if (!user) GTEST_SKIP() << "running as root and there is no user \"nobody\" to run the program as";
  Workplace place(*user);
  place.Put("BRNDL.CFG", "LIST.TXT\r\n32\r\nU\r\n", 0644, false);
  place.Put("LIST.TXT", kEntry + "\r\n", 0644, false);
  chmod(place.dir.path().c_str(), 0555);
  const RunResult result = place.Run();
  chmod(place.dir.path().c_str(), 0755);
  ASSERT_NE(result.exitStatus, 126) << "could not switch to the unprivileged user";
  EXPECT_EQ(ReportedMessage(result.output), MessageOf(75)) << result.output;
  EXPECT_EQ(result.exitStatus, 75);
  EXPECT_FALSE(FileExists(place.dir / "DIR.SAV"));
  EXPECT_NE(result.errors.find("brindlewheat: DIR.SAV"), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("cannot be created: the working directory does not let this user create a file"),
            std::string::npos)
      << result.errors;
}

// A tmpfs of 32 KB: the settings take a page, the list of 20 KB five, which
// leaves two pages (8 KB) for DIR.SAV.
class Tmpfs {
 public:
  explicit Tmpfs(const std::string& path) : path_(path) {
    if (mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=32k,mode=0755") == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~Tmpfs() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

TEST(RealFaults, AFileSystemThatFillsUpInTheMiddleOfDirSavIsDiskFull) {
  TempDir dir;
  Tmpfs tmpfs(dir.path());
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << tmpfs.error() << "); mounting needs root";
  }
  std::string list;
  std::string expected;
  for (int i = 0; list.size() < 20000; ++i) {
    const std::string line = kEntry + " line " + std::to_string(i);
    list += line + "\r\n";
    expected += line + "\r\n";
  }
  WriteFile(dir / "BRNDL.CFG", "LIST.TXT\r\n32\r\nU\r\n");
  WriteFile(dir / "LIST.TXT", list);
  const std::uint64_t listBefore = Checksum(dir / "LIST.TXT");
  const RunResult result = RunIn(dir.path());
  EXPECT_EQ(ReportedMessage(result.output), MessageOf(61)) << result.output;
  EXPECT_EQ(result.exitStatus, 61);
  const std::string output = ReadFile(dir / "DIR.SAV");
  ASSERT_GT(output.size(), 0u) << "some blocks had room";
  ASSERT_LT(output.size(), expected.size()) << "the disk did fill up";
  EXPECT_EQ(output.size() % 512, 0u) << "whole blocks up to the one that found no room";
  EXPECT_EQ(output, expected.substr(0, output.size())) << "every byte before the failing block kept, in order";
  EXPECT_EQ(Checksum(dir / "LIST.TXT"), listBefore);
}

}  // namespace
}  // namespace bw::e2e
