/*
 * Copies strerror's words into a string at once, since a later call may overwrite them.
 */
#include "core/system_reason.h"

#include <cstring>

namespace bw {

std::string ErrnoReason(int error) {
  return std::string(std::strerror(error)) + " (errno " + std::to_string(error) + ")";
}

}  // namespace bw
