#include "e2e/tmux_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace bw::e2e {

bool Eventually(std::chrono::seconds patience, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
namespace {

constexpr const char* kSession = "e2e";
constexpr const char* kTarget = "e2e:";

// The environment of the tmux client, which a server it starts passes on to
// the window: UTF-8 in the C locale, and no trace of a tmux the tests
// themselves may run under.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (variable.rfind("LC_ALL=", 0) == 0 || variable.rfind("TMUX=", 0) == 0 || variable.rfind("TMUX_PANE=", 0) == 0) {
      continue;
    }
    variables.push_back(variable);
  }
  variables.push_back("LC_ALL=C.UTF-8");
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxPane::TmuxPane() {
  static std::atomic<int> serial{0};
  socket_ = "brindlewheat-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

// tmux leaves its socket behind when the server is killed.
TmuxPane::~TmuxPane() {
  if (!started_) return;
  Run({"kill-server"});
  if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
}

TmuxPane::Result TmuxPane::Run(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = TmuxEnvironment();
  std::vector<char*> argp = Pointers(argv);
  std::vector<char*> envp = Pointers(environment);

  Result result;
  int output[2];
  if (::pipe(output) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(output[1], 1);
    ::dup2(output[1], 2);
    ::close(output[0]);
    ::close(output[1]);
    ::execvpe("tmux", argp.data(), envp.data());
    ::_exit(127);
  }
  ::close(output[1]);
  char chunk[4096];
  ssize_t size;
  while ((size = ::read(output[0], chunk, sizeof chunk)) > 0 || (size < 0 && errno == EINTR)) {
    if (size > 0) result.output.append(chunk, static_cast<std::size_t>(size));
  }
  ::close(output[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// The command, then a short wait before the window's process ends: tmux
// 3.3 on a loaded machine now and then closes a window whose process wrote
// and ended at once before it has read that output, and the screen stays
// empty. The command's own status is the window's.
static std::string Lingering(const std::string& command) {
  return "(" + command + "); status=$?; sleep 0.3; exit $status";
}

bool TmuxPane::Start(const std::string& command, const std::string& directory, int columns, int rows) {
  // The options come first in the same command list, so they hold before the
  // command can end: no status line takes a row, and the window stays when
  // the command ends.
  const Result started = Run({"set-option",
                              "-g",
                              "remain-on-exit",
                              "on",
                              ";",
                              "set-option",
                              "-g",
                              "status",
                              "off",
                              ";",
                              "new-session",
                              "-d",
                              "-s",
                              kSession,
                              "-x",
                              std::to_string(columns),
                              "-y",
                              std::to_string(rows),
                              "-c",
                              directory,
                              Lingering(command)});
  started_ = true;
  rows_ = rows;
  if (started.status != 0) {
    error_ = "tmux did not start the command: " + started.output;
    return false;
  }
  socketPath_ = Format("#{socket_path}");
  return true;
}

std::string TmuxPane::Format(const std::string& format) {
  Result result = Run({"display-message", "-p", "-t", kTarget, format});
  while (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
  return result.output;
}

void TmuxPane::SendKeys(const std::string& keys) { Run({"send-keys", "-t", kTarget, keys}); }

// The window counts as dead once the terminal's side is closed, which may be
// before tmux has the exit status; the "Pane is dead" line comes with it.
bool TmuxPane::WaitForEnd(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (Format("#{pane_dead}") != "1" || !DeadLineShown()) {
    if (std::chrono::steady_clock::now() > until) return false;
    // Now and then the server misses the end of the window's process and
    // leaves it a zombie without a status; the end of a child of its own
    // makes it collect every ended one.
    if (Format("#{pane_dead}") == "1") Run({"run-shell", "true"});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int TmuxPane::ExitStatus() { return std::atoi(Format("#{pane_dead_status}").c_str()); }

bool TmuxPane::DeadLineShown() {
  const std::vector<std::string> visible = Lines(Run({"capture-pane", "-p", "-t", kTarget}).output);
  return visible.size() == static_cast<std::size_t>(rows_) && visible.back().rfind("Pane is dead", 0) == 0;
}

std::vector<std::string> TmuxPane::Visible() { return Lines(Run({"capture-pane", "-p", "-t", kTarget}).output); }

std::string TmuxPane::VisibleWithAttributes() { return Run({"capture-pane", "-p", "-e", "-t", kTarget}).output; }

std::vector<std::string> TmuxPane::Screen() {
  // When the command ends, tmux takes a new line at the bottom of the window
  // and writes "Pane is dead" there: the screen the command left has moved up
  // one row, its top row into the history.
  if (!DeadLineShown()) {
    error_ = "the window does not end in tmux's \"Pane is dead\" line as expected";
    return {};
  }
  std::vector<std::string> screen =
      Lines(Run({"capture-pane", "-p", "-t", kTarget, "-S", "-1", "-E", std::to_string(rows_ - 2)}).output);
  if (screen.size() != static_cast<std::size_t>(rows_)) {
    error_ = "tmux gave " + std::to_string(screen.size()) + " rows";
    return {};
  }
  return screen;
}

}  // namespace bw::e2e
