#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw::testing {

/// One fatal report line, taken apart.
struct ReportLine {
  std::string message;
  std::string segment;  ///< four capital hexadecimal digits
  std::string offset;   ///< four capital hexadecimal digits
};

namespace detail {

inline bool TakeHex4(std::string_view& text, std::string& digits) {
  if (text.size() < 4) return false;
  for (const char c : text.substr(0, 4)) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  digits = std::string(text.substr(0, 4));
  text.remove_prefix(4);
  return true;
}

inline bool Take(std::string_view& text, std::string_view piece) {
  if (!text.starts_with(piece)) return false;
  text.remove_prefix(piece.size());
  return true;
}

}  // namespace detail

/// Reads `text` as nothing but report lines, one after another, each exactly
/// CR LF, the message, " in module BRNDLW1  at address ", SSSS, ":", OOOO,
/// CR LF. Nothing when any byte does not fit that form.
inline std::optional<std::vector<ReportLine>> ParseReports(std::string_view text) {
  constexpr std::string_view kMiddle = " in module BRNDLW1  at address ";
  std::vector<ReportLine> lines;
  while (!text.empty()) {
    ReportLine line;
    if (!detail::Take(text, "\r\n")) return std::nullopt;
    const std::size_t middle = text.find(kMiddle);
    if (middle == std::string_view::npos || middle == 0) return std::nullopt;
    line.message = std::string(text.substr(0, middle));
    if (line.message.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    text.remove_prefix(middle + kMiddle.size());
    if (!detail::TakeHex4(text, line.segment) || !detail::Take(text, ":") || !detail::TakeHex4(text, line.offset) ||
        !detail::Take(text, "\r\n")) {
      return std::nullopt;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace bw::testing
