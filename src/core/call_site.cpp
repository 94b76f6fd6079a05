#include "core/call_site.h"

#include <cstdint>

namespace bw {
namespace {

CallSite callUnderWay = CallSite::kNone;

// The paragraph in which the module's code lies for this run: derived from the
// address the code was loaded at, as a real-mode segment would be.
std::uint16_t CodeSegment() {
  const auto address = reinterpret_cast<std::uintptr_t>(&CodeSegment);
  return static_cast<std::uint16_t>(address >> 16);
}

}  // namespace

void NoteCall(CallSite site) { callUnderWay = site; }

Location CurrentLocation() { return Location{CodeSegment(), static_cast<std::uint16_t>(callUnderWay)}; }

}  // namespace bw
