/*
 * Logs process calls into one shared event list, leaving out break switches that change nothing
 * and merging adjacent direct writes.
 */
#include "fakes/memory_process.h"

#include "core/termination.h"

namespace bw::platform {

MemoryProcess::MemoryProcess(bool standardOutputIsConsole, bool standardInputIsConsole)
    : outputIsConsole_(standardOutputIsConsole), inputIsConsole_(standardInputIsConsole) {}

void MemoryProcess::SwitchBreakCheckingOff() {
  if (breakCheckingOff_) return;
  breakCheckingOff_ = true;
  events.push_back("break off");
}

void MemoryProcess::RestoreBreakChecking() {
  if (!breakCheckingOff_) return;
  breakCheckingOff_ = false;
  events.push_back("break restored");
}

void MemoryProcess::WriteDirect(char byte) {
  // Bytes a and b, a pause, then c log write, pause, write, while directOutput becomes abc.
  if (events.empty() || events.back() != "write") events.push_back("write");
  directOutput += byte;
}

void MemoryProcess::BusyPause() { events.push_back("pause"); }

void MemoryProcess::WaitForKey(const std::function<void()>& whileWaiting) {
  events.push_back("key wait");
  if (whileWaiting) whileWaiting();
  // Requested after the callback, so whileWaiting has run before the termination is recorded.
  if (signalDuringKeyWait != 0) bw::RequestTermination(signalDuringKeyWait);
}

}  // namespace bw::platform
