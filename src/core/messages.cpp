/*
 * Turns a numeric error code into its message by a linear search of a constant table, with one
 * fixed text for codes the table lacks.
 */
#include "core/messages.h"

#include <array>
#include <utility>

namespace bw {
namespace {

// The size is spelled out, so a new entry needs the 20 raised with it: too many entries do not
// compile, and too few would leave pairs of code 0 with an empty text.
constexpr std::array<std::pair<int, std::string_view>, 20> kMessages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {25, "Device fault"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

constexpr std::string_view kUnprintable = "Unprintable error";

}  // namespace

std::string_view MessageFor(int code) {
  for (const auto& [known, text] : kMessages) {
    if (known == code) return text;
  }
  return kUnprintable;
}

}  // namespace bw
