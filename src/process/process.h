#pragma once

#include <functional>
#include <memory>
#include <string>

namespace bw {
class HostEvents;
}  // namespace bw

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
  /// Whether standard error is the console (a terminal): a person reads it
  /// as the run ends, rather than a log or a mail from cron.
  virtual bool StandardErrorIsConsole() const = 0;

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
  /// unnoticed by the caller, and is only noted for WhyDirectOutputLost.
  virtual void WriteDirect(char byte) = 0;
  /// Why a byte of WriteDirect was lost, in the host's words with its number,
  /// when the host refused one for a reason other than a reader that went away
  /// (a closed pipe, which is the reader's choice); empty while none was.
  virtual std::string WhyDirectOutputLost() const = 0;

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

/// The process services of the host the program runs on. While break
/// checking is off they are `events`' stopper, and the key wait carries out
/// a stop asked for through them; `events` outlives the process services.
/// Without events (a test of the seam alone) a stop asked for is carried out
/// only as the run ends.
std::unique_ptr<Process> MakeHostProcess(HostEvents* events = nullptr);

/// Gives the program each standard stream it was started without (a
/// scheduler or a wrapper that closed descriptor 0, 1 or 2): the null device
/// takes its place, for reading as standard input, for writing as standard
/// output and standard error. Otherwise the first files the program opens
/// would get those numbers, and the screen's text, meant for standard output,
/// would be written into DIR.SAV. The run then goes as with that stream on the
/// null device. To be called first, before anything is opened. Empty when all
/// three are there afterwards; else what was missing and why the null device
/// could not take its place, in the host's words, for a line on standard
/// error, and the program must end without opening anything.
std::string ProvideMissingStandardStreams();

}  // namespace bw::platform
