#pragma once

#include <functional>

#include "core/run_error.h"

namespace bw::testing {

/// Runs `action` and returns the code of the RunError it raised, or 0.
inline int RunErrorCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return CodeNumber(error.code);
  }
  return 0;
}

}  // namespace bw::testing
