#include "core/bytes.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace bw {
namespace {

// The offset in `word`, read from `bytes`, of its first control byte, or 8.
std::size_t FirstControlIn(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const std::uint64_t marks = ControlBytesIn(word);
  if (marks == 0) return sizeof word;
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  std::size_t offset = 0;
  while (!IsControl(bytes[offset])) ++offset;
  return offset;
}

}  // namespace

// How many bytes from `from` on are no control bytes, looked at eight at a time.
std::size_t PlainRun(std::string_view text, std::size_t from) {
  constexpr std::size_t kStep = sizeof(std::uint64_t);
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  if (size - from < kStep) {
    std::size_t end = from;
    while (end < size && !IsControl(bytes[end])) ++end;
    return end - from;
  }
  std::size_t at = from;
  for (;;) {
    const std::size_t offset = FirstControlIn(bytes + at);
    if (offset != kStep) return at + offset - from;
    at += kStep;
    if (size - at < kStep) break;
  }
  if (at == size) return size - from;
  // The last, shorter step takes the text's last eight bytes; those before
  // `at` are known to be plain.
  const std::size_t last = size - kStep;
  const std::size_t offset = FirstControlIn(bytes + last);
  return (offset == kStep ? size : last + offset) - from;
}

bool CopyPlainInWords(char* to, const char* from, std::size_t count) {
  constexpr std::size_t kStep = sizeof(std::uint64_t);
  std::uint64_t marks = 0;
  std::uint64_t word;
  std::uint64_t next;
  std::size_t at = 0;
  for (; at + 2 * kStep <= count; at += 2 * kStep) {
    std::memcpy(&word, from + at, kStep);
    std::memcpy(&next, from + at + kStep, kStep);
    std::memcpy(to + at, &word, kStep);
    std::memcpy(to + at + kStep, &next, kStep);
    marks |= ControlBytesIn(word) | ControlBytesIn(next);
  }
  if (at + kStep <= count) {
    std::memcpy(&word, from + at, kStep);
    std::memcpy(to + at, &word, kStep);
    marks |= ControlBytesIn(word);
    at += kStep;
  }
  if (at != count) {
    std::memcpy(&word, from + count - kStep, kStep);
    std::memcpy(to + count - kStep, &word, kStep);
    marks |= ControlBytesIn(word);
  }
  return marks == 0;
}

}  // namespace bw
