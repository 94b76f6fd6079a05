/*
 * Formats numbers for the call log and filters the status words back out of it.
 */
#include "fakes/recording_status_view.h"

#include <cmath>
#include <cstdio>

namespace bw {

std::vector<std::string> RecordingStatusView::StatusWords() const {
  std::vector<std::string> words;
  for (const auto& call : calls) {
    // Matches only at the start; the prefix has 7 characters, so "status X" yields "X".
    if (call.rfind("status ", 0) == 0) words.push_back(call.substr(7));
  }
  return words;
}

std::string RecordingStatusView::Number(float value) {
  char text[32];
  if (value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
  } else {
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  }
  return text;
}

}  // namespace bw
