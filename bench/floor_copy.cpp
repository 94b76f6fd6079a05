// The floor of the file rules: a program that makes only the system calls a
// run of brindlewheat must make and does no other work. It reads LIST in
// 512-byte blocks, writes OUT_BYTES to OUT in 512-byte blocks (the last one
// shorter) and SCREEN_BYTES to standard output in writes of 64 KB, spread
// over the reading as a run spreads them:
//
//   floor_copy LIST OUT OUT_BYTES SCREEN_BYTES
//
// bench/compare runs it with the sizes of brindlewheat's DIR.SAV and of what
// brindlewheat sent to standard output, so that its time is what the system
// calls alone cost.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned long long kBlock = 512;
constexpr unsigned long long kScreenWrite = 64 * 1024;

bool WriteAll(int descriptor, const char* bytes, unsigned long long count) {
  while (count > 0) {
    const ssize_t written = ::write(descriptor, bytes, count);
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<unsigned long long>(written);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: floor_copy LIST OUT OUT_BYTES SCREEN_BYTES\n");
    return 2;
  }
  const int list = ::open(argv[1], O_RDONLY);
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (list < 0 || out < 0) {
    std::perror("floor_copy");
    return 1;
  }
  const unsigned long long outBytes = std::strtoull(argv[3], nullptr, 10);
  const unsigned long long screenBytes = std::strtoull(argv[4], nullptr, 10);
  struct stat status {};
  ::fstat(list, &status);
  const unsigned long long listBytes = status.st_size > 0 ? static_cast<unsigned long long>(status.st_size) : 1;

  static char block[kBlock];
  static char screen[kScreenWrite];
  std::memset(screen, ' ', sizeof screen);
  unsigned long long read = 0;
  unsigned long long written = 0;
  unsigned long long shown = 0;
  for (;;) {
    const ssize_t got = ::read(list, block, kBlock);
    if (got < 0) return 1;
    if (got > 0) read += static_cast<unsigned long long>(got);
    const bool last = got == 0;
    // What a run would have written by now, in proportion to what it read.
    const unsigned long long outDue =
        last ? outBytes : static_cast<unsigned long long>(static_cast<double>(outBytes) * read / listBytes);
    const unsigned long long screenDue =
        last ? screenBytes : static_cast<unsigned long long>(static_cast<double>(screenBytes) * read / listBytes);
    while (written + kBlock <= outDue) {
      if (!WriteAll(out, block, kBlock)) return 1;
      written += kBlock;
    }
    while (shown + kScreenWrite <= screenDue) {
      if (!WriteAll(STDOUT_FILENO, screen, kScreenWrite)) return 1;
      shown += kScreenWrite;
    }
    if (last) break;
  }
  if (written < outBytes && !WriteAll(out, block, outBytes - written)) return 1;
  if (shown < screenBytes && !WriteAll(STDOUT_FILENO, screen, screenBytes - shown)) return 1;
  return ::close(out) == 0 ? 0 : 1;
}
