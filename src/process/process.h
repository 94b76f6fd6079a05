#pragma once

#include <functional>
#include <memory>

namespace bw::platform {

/// The process services the program frame needs at its start and its end:
/// which sides are the console, the break keys, the report's direct output and
/// the key prompt's wait.
class Process {
 public:
  virtual ~Process() = default;

  /// Whether standard output is the console (a terminal). Decided once, when
  /// the process services are set up; every call gives the same answer.
  virtual bool StandardOutputIsConsole() const = 0;
  /// Whether standard input is the console (a terminal), decided the same way.
  virtual bool StandardInputIsConsole() const = 0;

  /// Switches break checking off for the run: the break keys neither stop nor
  /// suspend the program, typed keys are not echoed, a closed pipe on standard
  /// output does not end it, and a request to terminate is only recorded. The
  /// terminal's modes are changed only when standard input is a terminal whose
  /// foreground the program holds.
  virtual void SwitchBreakCheckingOff() = 0;
  /// Puts back exactly what SwitchBreakCheckingOff found. Does nothing when
  /// nothing was changed or it was already put back.
  virtual void RestoreBreakChecking() = 0;

  /// Writes one byte straight to standard output, unbuffered; a failure goes
  /// unnoticed.
  virtual void WriteDirect(char byte) = 0;

  /// The short busy pause before the key prompt's wait: a fixed count of
  /// rounds of an empty loop, the same on every host.
  virtual void BusyPause();

  /// Discards every key already waiting, then waits for one key read without
  /// echo and discards the rest of it when the key sends several bytes. The
  /// wait also ends when a request to terminate has been recorded.
  /// `whileWaiting` runs before each look at the keyboard (every
  /// kKeyWaitSliceMs), so that the screen can be painted again meanwhile.
  virtual void WaitForKey(const std::function<void()>& whileWaiting) = 0;

 protected:
  /// How long one look at the keyboard lasts while a key is awaited, so that
  /// a request to terminate ends the wait soon after it came.
  static constexpr int kKeyWaitSliceMs = 100;
};

/// The process services of the host the program runs on.
std::unique_ptr<Process> MakeHostProcess();

}  // namespace bw::platform
