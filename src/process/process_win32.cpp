#include <windows.h>

#include <csignal>
#include <memory>
#include <string>

#include "core/system_reason.h"
#include "core/termination.h"
#include "process/process.h"

namespace bw::platform {
namespace {

// A program started without a standard handle gets none, or NULL, or
// INVALID_HANDLE_VALUE (which is also the current process's own pseudo-handle,
// never to be written to). Such a stream is taken as the null device.
bool IsMissing(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

// A console device, not a file, a pipe or NUL (which is a character device too).
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return !IsMissing(handle) && ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

// Not a loss to report: a reader that went away (a closed pipe) is its own
// choice, and a handle that is none (a stream the program was started without,
// passed on as a stale value) is as missing.
bool IsNoLoss(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
         error == ERROR_INVALID_HANDLE;
}

// Ctrl-C and Ctrl-Break are swallowed, as with DOS's break checking off. A
// console closed, a logoff or a shutdown ask the program to end: the request
// is recorded and the pass ends between lines; Windows ends the process when
// this returns, so it waits for the program's own end instead, within the
// grace the system gives.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      bw::RequestTermination(SIGTERM);
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

// A key that DOS would have delivered: a key going down that is not a shift,
// control, alt or lock key on its own.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      return true;
  }
}

class HostProcess final : public Process {
 public:
  HostProcess()
      : input_(::GetStdHandle(STD_INPUT_HANDLE)),
        output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        outputIsConsole_(IsConsole(output_)),
        inputIsConsole_(IsConsole(input_)),
        errorIsConsole_(IsConsole(::GetStdHandle(STD_ERROR_HANDLE))) {}
  ~HostProcess() override { RestoreBreakChecking(); }

  bool StandardOutputIsConsole() const override { return outputIsConsole_; }
  bool StandardInputIsConsole() const override { return inputIsConsole_; }
  bool StandardErrorIsConsole() const override { return errorIsConsole_; }

  // With processed input off, Ctrl-C typed on the console is an ordinary key
  // that waits in the input buffer (the key prompt discards it); Ctrl-Break,
  // and Ctrl-C when standard input is not the console, still come as control
  // events, which the handler swallows. Typed keys are echoed only while a
  // program reads a line, so nothing else needs switching off.
  void SwitchBreakCheckingOff() override {
    if (switchedOff_) return;
    switchedOff_ = true;
    handlerAdded_ = ::SetConsoleCtrlHandler(OnControl, TRUE) != 0;
    if (inputIsConsole_ && ::GetConsoleMode(input_, &foundMode_)) {
      modeChanged_ = ::SetConsoleMode(input_, foundMode_ & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT)) != 0;
    }
  }

  void RestoreBreakChecking() override {
    if (!switchedOff_) return;
    switchedOff_ = false;
    if (modeChanged_) {
      ::SetConsoleMode(input_, foundMode_);
      modeChanged_ = false;
    }
    if (handlerAdded_) {
      ::SetConsoleCtrlHandler(OnControl, FALSE);
      handlerAdded_ = false;
    }
  }

  // Straight to the handle: no translation of line ends, no buffer. Without
  // a standard output the byte goes nowhere, as to NUL.
  void WriteDirect(char byte) override {
    if (IsMissing(output_)) return;
    DWORD written = 0;
    if (::WriteFile(output_, &byte, 1, &written, nullptr)) {
      if (written == 0 && lostBecause_ == 0) lostBecause_ = ERROR_DISK_FULL;
      return;
    }
    const DWORD error = ::GetLastError();
    if (!IsNoLoss(error) && lostBecause_ == 0) lostBecause_ = error;
  }

  std::string WhyDirectOutputLost() const override {
    return lostBecause_ == 0 ? std::string() : bw::WindowsErrorReason(lostBecause_);
  }

  // ReadConsoleInputW echoes nothing. One press is one event, however many
  // bytes the key would send on a terminal; its release comes later and is
  // not waited for.
  void WaitForKey(const std::function<void()>& whileWaiting) override {
    ::FlushConsoleInputBuffer(input_);
    while (bw::PendingTermination() == 0) {
      if (whileWaiting) whileWaiting();
      const DWORD ready = ::WaitForSingleObject(input_, kKeyWaitSliceMs);
      if (ready == WAIT_TIMEOUT) continue;
      if (ready != WAIT_OBJECT_0) return;
      INPUT_RECORD record{};
      DWORD count = 0;
      if (!::ReadConsoleInputW(input_, &record, 1, &count)) return;
      if (count == 1 && IsKeyPress(record)) return;
    }
  }

 private:
  HANDLE input_;
  HANDLE output_;
  bool outputIsConsole_;
  bool inputIsConsole_;
  bool errorIsConsole_;
  DWORD lostBecause_ = 0;
  bool switchedOff_ = false;
  bool handlerAdded_ = false;
  bool modeChanged_ = false;
  DWORD foundMode_ = 0;
};

}  // namespace

// The host has no stop signal: nothing here is ever stopped.
std::unique_ptr<Process> MakeHostProcess(HostEvents*) { return std::make_unique<HostProcess>(); }

// Nothing to give: a file the program opens never takes the place of a
// standard handle on Windows, and every write to a missing one goes nowhere,
// as to NUL (the output seam and WriteDirect see to it).
std::string ProvideMissingStandardStreams() { return {}; }

}  // namespace bw::platform
