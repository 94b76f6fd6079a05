/*
 * Reduces what a finished run leaves behind (output text, files, memory use) to values a test can
 * compare.
 */
#include "e2e/run_outcome.h"

#include <sys/resource.h>

#include <fstream>
#include <vector>

#include "core/run_error.h"

namespace bw::e2e {

std::string ReportedMessage(const std::string& output) {
  const std::size_t marker = output.find(" in module ");
  if (marker == std::string::npos) return {};
  // In "x\nOverflow in module " the marker is at 10 and the line break at 1: 8 bytes from 2.
  const std::size_t lineStart = output.rfind('\n', marker);
  const std::size_t start = lineStart == std::string::npos ? 0 : lineStart + 1;
  return output.substr(start, marker - start);
}

std::string MessageOf(int code) { return std::string(MessageFor(static_cast<ErrorCode>(code))); }

std::uint64_t Checksum(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::uint64_t hash = 14695981039346656037ull;
  std::vector<char> piece(1 << 16);
  // A short last read fails yet has a count; its bytes must be hashed too.
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      // Unsigned first: a negative char would sign-extend into the upper bits.
      hash = (hash ^ static_cast<unsigned char>(piece[static_cast<std::size_t>(i)])) * 1099511628211ull;
    }
  }
  return hash;
}

long LargestChildResidentKb() {
  rusage usage{};
  // A maximum over children, not a sum; it never falls between runs.
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

}  // namespace bw::e2e
