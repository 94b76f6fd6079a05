#include "files/lock_holder_posix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bw::platform {
namespace {

// The lines of the kernel's table that name the holders of an flock on the
// file, and those that do not: other kinds of lock, a process that only
// waits, another file, a holder it cannot show. A writer's lock is told
// before any reader's, and readers' locks are shared, so each of them counts.
TEST(FlockHoldersIn, FindsTheProcessesThatHoldTheFile) {
  const LockedFile file{0xfe, 0x00, 10953059};
  struct Case {
    const char* what;
    std::string table;
    HeldAs held;
    std::vector<std::int64_t> processes;
  };
  const std::string held = "2: FLOCK  ADVISORY  WRITE 4242 fe:00:10953059 0 EOF\n";
  const std::string read = "3: FLOCK  ADVISORY  READ  55 fe:00:10953059 0 EOF\n";
  const Case cases[] = {
      {"the only lock", held, HeldAs::kWriting, {4242}},
      {"behind the locks of other files",
       "1: POSIX  ADVISORY  WRITE 17 08:01:10953059 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 18 fe:00:1095305 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 19 fe:01:10953059 0 EOF\n" +
           held,
       HeldAs::kWriting,
       {4242}},
      {"a waiter before it", "2: -> FLOCK  ADVISORY  WRITE 99 fe:00:10953059 0 EOF\n" + held, HeldAs::kWriting, {4242}},
      {"the last line without its line end", held.substr(0, held.size() - 1), HeldAs::kWriting, {4242}},
      {"a reader's flock", read, HeldAs::kReading, {55}},
      {"two readers", read + "4: FLOCK  ADVISORY  READ  56 fe:00:10953059 0 EOF\n", HeldAs::kReading, {55, 56}},
      {"a writer after a reader's lock of another file",
       "3: FLOCK  ADVISORY  READ  55 fe:00:1 0 EOF\n" + held,
       HeldAs::kWriting,
       {4242}},
      {"a holder outside this pid namespace",
       "1: FLOCK  ADVISORY  WRITE 0 fe:00:10953059 0 EOF\n",
       HeldAs::kWriting,
       {}},
      {"a device of three digits", "7: FLOCK  ADVISORY  WRITE 31 103:2a:77 0 EOF\n", HeldAs::kNothing, {}},
      {"an fcntl lock of the file", "1: POSIX  ADVISORY  WRITE 17 fe:00:10953059 0 EOF\n", HeldAs::kNothing, {}},
      {"an open file description's lock", "1: OFDLCK ADVISORY  WRITE -1 fe:00:10953059 0 EOF\n", HeldAs::kNothing, {}},
      {"a process that only waits", "2: -> FLOCK  ADVISORY  WRITE 99 fe:00:10953059 0 EOF\n", HeldAs::kNothing, {}},
      {"no lock at all", "", HeldAs::kNothing, {}},
      {"a line cut short", "1: FLOCK  ADVISORY  WRITE 4242", HeldAs::kNothing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FlockHolders holders = FlockHoldersIn(c.table, file);
    EXPECT_EQ(holders.held, c.held);
    EXPECT_EQ(holders.processes, c.processes);
  }
  EXPECT_EQ(FlockHoldersIn("7: FLOCK  ADVISORY  WRITE 31 103:2a:77 0 EOF\n", {0x103, 0x2a, 77}).processes,
            std::vector<std::int64_t>{31})
      << "a major number above 255";
}

// The lock lines of a descriptor's /proc/PID/fdinfo: what its open file
// description holds on the file, of the family asked for.
TEST(HeldIn, ReadsTheLocksOfOneDescriptor) {
  const LockedFile file{0x08, 0x01, 131};
  const std::string head = "pos:\t0\nflags:\t02100001\nmnt_id:\t29\nino:\t131\n";
  struct Case {
    const char* what;
    std::string fdinfo;
    LockFamily family;
    HeldAs held;
  };
  const Case cases[] = {
      {"a writer's flock", head + "lock:\t1: FLOCK  ADVISORY  WRITE 2611 08:01:131 0 EOF\n", LockFamily::kFlock,
       HeldAs::kWriting},
      {"a reader's flock", head + "lock:\t1: FLOCK  ADVISORY  READ 2611 08:01:131 0 EOF\n", LockFamily::kFlock,
       HeldAs::kReading},
      {"no lock", head, LockFamily::kFlock, HeldAs::kNothing},
      {"a lock of another file", head + "lock:\t1: FLOCK  ADVISORY  WRITE 2611 08:01:132 0 EOF\n", LockFamily::kFlock,
       HeldAs::kNothing},
      {"an fcntl lock asked for as flock's", head + "lock:\t1: OFDLCK ADVISORY  WRITE -1 08:01:131 0 EOF\n",
       LockFamily::kFlock, HeldAs::kNothing},
      {"an open file description's lock", head + "lock:\t1: OFDLCK ADVISORY  WRITE -1 08:01:131 0 EOF\n",
       LockFamily::kOpenFileDescription, HeldAs::kWriting},
      {"a line of that shape that is no lock's", head + "mnt:\t1: FLOCK  ADVISORY  WRITE 2611 08:01:131 0 EOF\n",
       LockFamily::kFlock, HeldAs::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HeldIn(c.fdinfo, file, c.family), c.held);
  }
}

}  // namespace
}  // namespace bw::platform
