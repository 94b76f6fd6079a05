// Runs one command and measures it, for bench/compare:
//
//   run_measured [--in FILE] [--out FILE] [--pty COLUMNSxROWS] -- PROGRAM [ARG...]
//
// prints one line, "SECONDS MAXRSS_KB TERMINAL_BYTES EXIT_STATUS USER_S SYSTEM_S":
// the wall-clock time from the fork to the reaping of the command; its maximum
// resident set size as the kernel reports it to wait4 (the figure that
// `/usr/bin/time -v` shows); the number of bytes it sent to the
// pseudo-terminal (0 without --pty); its exit status; its processor time in
// user and in system mode. Without --pty the command's standard input comes
// from --in and its standard output goes to --out (both /dev/null when not
// given).
//
// With --pty the command runs with standard input, output and error on a fresh
// pseudo-terminal of the given size, as its controlling terminal; this tool
// drains the other side as fast as the bytes come, the way a terminal
// emulator would, and answers a cursor position request (ESC [ 6 n) with row
// 1, column 1, as a terminal just cleared would.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "run_measured: %s: %s\n", what, std::strerror(errno));
  std::exit(125);
}

void Redirect(const char* path, int flags, int target) {
  const int fd = open(path, flags, 0644);
  if (fd < 0) Fail(path);
  if (dup2(fd, target) < 0) Fail("dup2");
  close(fd);
}

// Reads the terminal side until the command has closed every copy of it,
// counting the bytes and answering cursor position requests.
unsigned long long Drain(int master) {
  static constexpr std::string_view kRequest = "\x1b[6n";
  static constexpr std::string_view kAnswer = "\x1b[1;1R";
  std::vector<char> buffer(1 << 16);
  std::string tail;  // the end of the last read, for a request cut in two
  unsigned long long total = 0;
  for (;;) {
    const ssize_t got = read(master, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the last copy of the other side is closed
    total += static_cast<unsigned long long>(got);
    tail.append(buffer.data(), static_cast<std::size_t>(got));
    std::size_t at = 0;
    while ((at = tail.find(kRequest, at)) != std::string::npos) {
      if (write(master, kAnswer.data(), kAnswer.size()) < 0) Fail("answer");
      at += kRequest.size();
    }
    if (tail.size() > kRequest.size()) tail.erase(0, tail.size() - (kRequest.size() - 1));
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const char* in = nullptr;
  const char* out = nullptr;
  int columns = 0;
  int rows = 0;
  int arg = 1;
  for (; arg < argc; ++arg) {
    const std::string_view option = argv[arg];
    if (option == "--") {
      ++arg;
      break;
    }
    if (arg + 1 >= argc) break;
    if (option == "--in") {
      in = argv[++arg];
    } else if (option == "--out") {
      out = argv[++arg];
    } else if (option == "--pty") {
      if (std::sscanf(argv[++arg], "%dx%d", &columns, &rows) != 2) columns = rows = 0;
    } else {
      break;
    }
  }
  if (arg >= argc) {
    std::fprintf(stderr, "usage: %s [--in FILE] [--out FILE] [--pty COLUMNSxROWS] -- PROGRAM [ARG...]\n", argv[0]);
    return 125;
  }

  int master = -1;
  int slave = -1;
  if (columns > 0) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &slave, nullptr, nullptr, &size) < 0) Fail("openpty");
  }

  const double start = Now();
  const pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    if (master >= 0) {
      close(master);
      setsid();
      if (ioctl(slave, TIOCSCTTY, 0) < 0) Fail("TIOCSCTTY");
      for (int target = 0; target <= 2; ++target) dup2(slave, target);
      if (slave > 2) close(slave);
      setenv("TERM", "xterm", 0);
    } else {
      Redirect(in ? in : "/dev/null", O_RDONLY, 0);
      Redirect(out ? out : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 1);
    }
    execvp(argv[arg], argv + arg);
    Fail(argv[arg]);
  }

  unsigned long long terminalBytes = 0;
  if (master >= 0) {
    close(slave);
    terminalBytes = Drain(master);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) Fail("wait4");
  }
  const double seconds = Now() - start;
  if (master >= 0) close(master);
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const auto cpu = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  std::printf("%.6f %ld %llu %d %.6f %.6f\n", seconds, usage.ru_maxrss, terminalBytes, exitStatus, cpu(usage.ru_utime),
              cpu(usage.ru_stime));
  return 0;
}
