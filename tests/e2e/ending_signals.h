#pragma once

#include <signal.h>

#include <string>
#include <vector>

namespace bw::e2e {

/// A signal whose default action ends a program, and its name.
struct EndingSignal {
  int number;
  std::string name;
};

/// Every signal a run ends on as on SIGTERM, by this host's own numbers: the
/// run's status is 128 + number.
inline std::vector<EndingSignal> EndingSignals() {
  std::vector<EndingSignal> signals = {
      {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},       {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},
      {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},     {SIGXCPU, "SIGXCPU"},
      {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},       {SIGSTKFLT, "SIGSTKFLT"},
  };
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    signals.push_back({number, "SIGRTMIN+" + std::to_string(number - SIGRTMIN)});
  }
  return signals;
}

}  // namespace bw::e2e
