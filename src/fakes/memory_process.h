#pragma once

#include <string>
#include <vector>

#include "process/process.h"

namespace bw::platform {

/// Process services for tests: the console sides are set by the test, the
/// direct output is kept, and every change of the break keys, pause and key
/// wait is written down in order.
class MemoryProcess final : public Process {
 public:
  MemoryProcess(bool standardOutputIsConsole, bool standardInputIsConsole);

  bool StandardOutputIsConsole() const override { return outputIsConsole_; }
  bool StandardInputIsConsole() const override { return inputIsConsole_; }
  bool StandardErrorIsConsole() const override { return standardErrorIsConsole; }
  void SwitchBreakCheckingOff() override;
  void RestoreBreakChecking() override;
  void WriteDirect(char byte) override;
  std::string WhyDirectOutputLost() const override { return directOutputLost; }
  void BusyPause() override;
  /// Runs `whileWaiting` once, as a wait of one slice would.
  void WaitForKey(const std::function<void()>& whileWaiting) override;

  /// Whether break checking is off at this moment.
  bool BreakCheckingIsOff() const { return breakCheckingOff_; }

  /// Every byte written with WriteDirect, in order.
  std::string directOutput;
  /// In order: "break off", "break restored", "pause", "key wait", and
  /// "write" for each run of WriteDirect bytes.
  std::vector<std::string> events;
  /// When not 0, the key wait records a request to terminate with this signal,
  /// as a signal arriving during the wait would, and ends.
  int signalDuringKeyWait = 0;
  /// Whether standard error is the console, as the test sets it.
  bool standardErrorIsConsole = false;
  /// What WhyDirectOutputLost answers, as the test sets it (the bytes are
  /// kept in directOutput all the same).
  std::string directOutputLost;

 private:
  const bool outputIsConsole_;
  const bool inputIsConsole_;
  bool breakCheckingOff_ = false;
};

}  // namespace bw::platform
