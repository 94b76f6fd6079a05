#include "files/lock_holder_posix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace bw::platform {
namespace {

// The lines of the kernel's table that name the holder of an flock for
// writing on the file, and those that do not: other kinds of lock, a process
// that only waits, a reader, another file, a holder it cannot show.
TEST(FlockWriterIn, FindsTheProcessThatHoldsTheFileForWriting) {
  const LockedFile file{0xfe, 0x00, 10953059};
  struct Case {
    const char* what;
    std::string table;
    std::int64_t holder;
  };
  const std::string held = "2: FLOCK  ADVISORY  WRITE 4242 fe:00:10953059 0 EOF\n";
  const Case cases[] = {
      {"the only lock", held, 4242},
      {"behind the locks of other files",
       "1: POSIX  ADVISORY  WRITE 17 08:01:10953059 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 18 fe:00:1095305 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 19 fe:01:10953059 0 EOF\n" +
           held,
       4242},
      {"a waiter before it", "2: -> FLOCK  ADVISORY  WRITE 99 fe:00:10953059 0 EOF\n" + held, 4242},
      {"the last line without its line end", held.substr(0, held.size() - 1), 4242},
      {"a device of three digits", "7: FLOCK  ADVISORY  WRITE 31 103:2a:77 0 EOF\n", 0},
      {"an fcntl lock of the file", "1: POSIX  ADVISORY  WRITE 17 fe:00:10953059 0 EOF\n", 0},
      {"an open file description's lock", "1: OFDLCK ADVISORY  WRITE -1 fe:00:10953059 0 EOF\n", 0},
      {"a process that only waits", "2: -> FLOCK  ADVISORY  WRITE 99 fe:00:10953059 0 EOF\n", 0},
      {"a reader's flock", "1: FLOCK  ADVISORY  READ  55 fe:00:10953059 0 EOF\n", 0},
      {"a holder outside this pid namespace", "1: FLOCK  ADVISORY  WRITE 0 fe:00:10953059 0 EOF\n", 0},
      {"no lock at all", "", 0},
      {"a line cut short", "1: FLOCK  ADVISORY  WRITE 4242", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FlockWriterIn(c.table, file), c.holder);
  }
  EXPECT_EQ(FlockWriterIn("7: FLOCK  ADVISORY  WRITE 31 103:2a:77 0 EOF\n", {0x103, 0x2a, 77}), 31)
      << "a major number above 255";
}

}  // namespace
}  // namespace bw::platform
