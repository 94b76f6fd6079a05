#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "e2e/e2e_support.h"

namespace bw::e2e {

/// The state letter that /proc gives the process `pid` ("R", "S", "T", "Z"),
/// or an empty text when it is gone.
inline std::string ProcessState(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The command's name, in parentheses, may hold blanks and parentheses.
  const std::size_t end = stat.rfind(") ");
  return end == std::string::npos ? std::string() : stat.substr(end + 2, 1);
}

}  // namespace bw::e2e
