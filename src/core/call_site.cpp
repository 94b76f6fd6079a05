#include "core/call_site.h"

#include <cstdint>

namespace bw {
namespace {

// The paragraph in which the module's code lies for this run: derived from the
// address the code was loaded at, as a real-mode segment would be.
std::uint16_t CodeSegment() {
  const auto address = reinterpret_cast<std::uintptr_t>(&CodeSegment);
  return static_cast<std::uint16_t>(address >> 16);
}

}  // namespace

Location CurrentLocation() { return Location{CodeSegment(), static_cast<std::uint16_t>(detail::callUnderWay)}; }

}  // namespace bw
