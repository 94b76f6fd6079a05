#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The byte helpers of the hot paths, each the plain loop it stands for done
// many bytes a step: the search for a line's stop (text files), the copy that
// checks for control bytes (the screen), and the copy of a block of fixed
// size. tests/core/bytes_test.cpp holds each against a byte-by-byte reference.

namespace bw {

/// The bytes that end a run of a line's plain bytes: CR, LF, NUL and Ctrl-Z.
inline bool IsLineStop(char byte) { return byte == '\r' || byte == '\n' || byte == '\0' || byte == '\x1A'; }

/// The first CR, LF, NUL or Ctrl-Z in [from, stop), or stop when there is
/// none. Bytes from stop up to `limit` (the end of the buffer, at or behind
/// stop) may be read, never used: reading in steps of 16 is then safe up to
/// the last step that ends at `limit`. The steps look for any byte below 0x20
/// and then at the few found; where SSE2 is missing the bytes are looked at
/// one by one.
inline const char* FindLineStop(const char* from, const char* stop, const char* limit) {
  const char* at = from;
#if defined(__SSE2__)
  const __m128i highestControl = _mm_set1_epi8(0x1F);
  // The last place a step of 16 may start (the buffer holds more than 16).
  const char* const lastStep = limit - 16;
  if (at >= stop) return stop;
  while (at <= lastStep) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // A byte below 0x20 is one that its minimum with 0x1F leaves as it is.
    auto controls =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highestControl), bytes)));
    while (controls != 0) {
      const char* const hit = at + std::countr_zero(controls);
      if (hit >= stop) return stop;
      if (IsLineStop(*hit)) return hit;
      controls &= controls - 1;
    }
    at += 16;
    if (at >= stop) return stop;
  }
#else
  (void)limit;
#endif
  while (at != stop && !IsLineStop(*at)) ++at;
  return at;
}

/// A byte below 0x20, which the screen does not simply show.
inline bool IsControl(char byte) { return static_cast<unsigned char>(byte) < 0x20; }

/// How many bytes of `text` from `from` on are no control bytes (below 0x20).
std::size_t PlainRun(std::string_view text, std::size_t from);

/// Marks the top bit of each byte of `word` that lies below 0x20, and maybe of
/// bytes above the lowest such one: subtracting 0x20 from every byte borrows
/// out of a byte whose top bit was clear exactly when it was below 0x20. The
/// lowest mark is exact, as no borrow comes from the plain bytes beneath it.
constexpr std::uint64_t ControlBytesIn(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  return (word - kOnes * 0x20) & ~word & (kOnes * 0x80);
}

/// CopyPlain of eight bytes or more, eight a step, the last step taking the
/// last eight again: where SSE2 is missing, for sixteen or more.
bool CopyPlainInWords(char* to, const char* from, std::size_t count);

/// Copies `count` bytes to `to` and tells whether none was a control byte;
/// the copy is of no use when one was.
inline bool CopyPlain(char* to, const char* from, std::size_t count) {
#if defined(__SSE2__)
  // Sixteen at a time where the processor has the steps for it: the lowest
  // byte seen is kept, and the text is plain when it is 0x20 or above. The
  // last step takes the last sixteen again.
  constexpr std::size_t kWideStep = 16;
  // A line of 16 to 96 bytes, in six steps whatever its length: each step past
  // the end takes the last sixteen again. A loop would end after a number
  // of steps that changes from line to line, which the processor cannot
  // guess.
  constexpr std::size_t kFixedSteps = 6;
  if (count >= kWideStep && count <= kFixedSteps * kWideStep) {
    const std::size_t last = count - kWideStep;
    __m128i lowest = _mm_set1_epi8(static_cast<char>(0xFF));
    for (std::size_t step = 0; step < kFixedSteps * kWideStep; step += kWideStep) {
      const std::size_t at = step < last ? step : last;
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), bytes);
      lowest = _mm_min_epu8(lowest, bytes);
    }
    const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(lowest, _mm_set1_epi8(0x1F)), lowest);
    return _mm_movemask_epi8(controls) == 0;
  }
  if (count >= kWideStep) {
    __m128i lowest = _mm_set1_epi8(static_cast<char>(0xFF));
    std::size_t at = 0;
    for (; at + kWideStep <= count; at += kWideStep) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), bytes);
      lowest = _mm_min_epu8(lowest, bytes);
    }
    if (at != count) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count - kWideStep));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - kWideStep), bytes);
      lowest = _mm_min_epu8(lowest, bytes);
    }
    // A byte below 0x20 is one that its minimum with 0x1F leaves as it is.
    const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(lowest, _mm_set1_epi8(0x1F)), lowest);
    return _mm_movemask_epi8(controls) == 0;
  }
#else
  if (count >= 16) return CopyPlainInWords(to, from, count);
#endif
  // Eight to fifteen bytes: the first eight and the last eight, which overlap.
  constexpr std::size_t kStep = sizeof(std::uint64_t);
  if (count >= kStep) {
    std::uint64_t first;
    std::uint64_t last;
    std::memcpy(&first, from, kStep);
    std::memcpy(&last, from + count - kStep, kStep);
    std::memcpy(to, &first, kStep);
    std::memcpy(to + count - kStep, &last, kStep);
    return (ControlBytesIn(first) | ControlBytesIn(last)) == 0;
  }
  {
    unsigned char low = 0xFF;
    for (std::size_t i = 0; i < count; ++i) {
      to[i] = from[i];
      low = low < static_cast<unsigned char>(from[i]) ? low : static_cast<unsigned char>(from[i]);
    }
    return low >= 0x20;
  }
}

/// Copies a block of `kSize` bytes (a multiple of 16) in steps of 16, which a
/// compiler left to itself may turn into a string instruction that costs
/// a step per four bytes.
template <std::size_t kSize>
inline void CopyBlock(char* to, const char* from) {
  static_assert(kSize % 16 == 0);
#if defined(__SSE2__)
  for (std::size_t at = 0; at < kSize; at += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
  }
#else
  std::memcpy(to, from, kSize);
#endif
}

}  // namespace bw
