#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bw::e2e {

/// Whether `done` holds within `patience`, asked every 20 ms: for what a
/// terminal or another process shows a while after it was asked for.
bool Eventually(std::chrono::seconds patience, const std::function<bool()>& done);

/// Whether a tmux program can be run.
bool TmuxAvailable();

/// One command run in a real terminal emulator: a tmux server of its own, on
/// a socket no other test uses, with a single window of a set size, UTF-8 on
/// and the C.UTF-8 locale. The window outlives the command, so that its last
/// screen and its exit status can be read. Only this server is killed when
/// the object goes.
class TmuxPane {
 public:
  TmuxPane();
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  /// Runs the shell command line `command` in `directory`, in a window of
  /// `columns` by `rows`. False, with the reason in Error(), when tmux fails.
  bool Start(const std::string& command, const std::string& directory, int columns = 80, int rows = 25);
  /// The value of a tmux format for the pane, such as "#{pane_width}".
  std::string Format(const std::string& format);
  /// Types `keys` into the window, as tmux's send-keys names them ("Enter").
  void SendKeys(const std::string& keys);
  /// Waits until the command has ended, at most `timeout`; false if it has not.
  bool WaitForEnd(std::chrono::milliseconds timeout);
  /// The exit status of the ended command.
  int ExitStatus();
  /// The rows of the screen as the ended command left it, top to bottom, each
  /// without its trailing blanks. Empty, with the reason in Error(), when the
  /// screen cannot be read back.
  std::vector<std::string> Screen();
  /// The rows the window shows now, while the command may still run, top to
  /// bottom, each without its trailing blanks.
  std::vector<std::string> Visible();
  /// The same rows with the escape sequences of their colours and other
  /// attributes, as `capture-pane -e` gives them; none where every cell is plain.
  std::string VisibleWithAttributes();
  const std::string& Error() const { return error_; }

 private:
  struct Result {
    int status = -1;
    std::string output;
  };
  Result Run(const std::vector<std::string>& arguments);
  bool DeadLineShown();

  std::string socket_;
  std::string socketPath_;
  int rows_ = 0;
  bool started_ = false;
  std::string error_;
};

}  // namespace bw::e2e
