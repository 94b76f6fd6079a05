/*
 * Matches a directory entry against a wanted name, ignoring ASCII case, after trimming its blanks
 * or cutting its extra extension.
 */
#include "files/near_name.h"

#include "core/ascii.h"

namespace bw::platform {
namespace {

std::string_view WithoutBlanksAround(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsNearName(std::string_view candidate, std::string_view name) {
  if (name.empty() || AsciiCaseBlindEqual(candidate, name)) return false;
  if (AsciiCaseBlindEqual(WithoutBlanksAround(candidate), name)) return true;
  // The length test keeps the index in range and wants something after the dot: for BRNDL.CFG,
  // "brndl.cfg." fails.
  return candidate.size() > name.size() + 1 && candidate[name.size()] == '.' &&
         AsciiCaseBlindEqual(candidate.substr(0, name.size()), name);
}

}  // namespace bw::platform
