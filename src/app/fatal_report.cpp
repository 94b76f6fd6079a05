/*
 * Builds a run error's report as one string and leaves the writing to the caller; segment and
 * offset share one fixed-width hex helper.
 */
#include "app/fatal_report.h"

#include <cstdint>

#include "core/run_error.h"

namespace bw {
namespace {

void AppendHex4(std::string& out, std::uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // Highest nibble first, with leading zeros kept: 0x2F takes shifts 12, 8, 4, 0 and gives 002F.
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string FatalReport(const RunError& error) {
  std::string report = "\r\n";
  report += MessageFor(error.code);
  report += " in ";
  report += "module ";
  report += kModuleName;
  report += " at address ";
  AppendHex4(report, error.location.segment);
  report += ':';
  AppendHex4(report, error.location.offset);
  report += "\r\n";
  return report;
}

}  // namespace bw
