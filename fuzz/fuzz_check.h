#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/run_error.h"

namespace bw::fuzz {

/// Bytes as C escapes, cut short, for the message of a broken property.
inline std::string Shown(std::string_view bytes) {
  std::string shown;
  for (const char byte : bytes.substr(0, 200)) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x20 && value < 0x7F && byte != '\\') {
      shown += byte;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", value);
      shown += escape;
    }
  }
  if (bytes.size() > 200) shown += "...(" + std::to_string(bytes.size()) + " bytes)";
  return shown;
}

/// Ends the run as a crash, so that the fuzzer keeps the input, when a
/// property that must always hold does not.
[[noreturn]] inline void Broken(const char* property, const std::string& detail = {}) {
  std::fprintf(stderr, "\nproperty broken: %s\n%s\n", property, detail.c_str());
  std::abort();
}

/// Checks a property; the detail after it, which names the input, is worked
/// out only when the property is broken.
#define BW_REQUIRE(holds, ...)                     \
  do {                                             \
    if (!(holds)) ::bw::fuzz::Broken(__VA_ARGS__); \
  } while (false)

/// The code of the RunError `action` raised, or 0.
inline int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return CodeNumber(error.code);
  }
  return 0;
}

inline bool OneOf(int code, std::initializer_list<int> codes) {
  for (const int allowed : codes) {
    if (code == allowed) return true;
  }
  return false;
}

}  // namespace bw::fuzz
