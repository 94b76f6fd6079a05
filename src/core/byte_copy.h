#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bw {

/// The first and the last `kSize` bytes of `count` (from kSize to 2 * kSize).
template <std::size_t kSize>
inline void CopyPair(char* to, const char* from, std::size_t count) {
  char first[kSize];
  char last[kSize];
  std::memcpy(first, from, kSize);
  std::memcpy(last, from + count - kSize, kSize);
  std::memcpy(to, first, kSize);
  std::memcpy(to + count - kSize, last, kSize);
}

/// memcpy for the few dozen bytes of a line, inline: sixteen a step where
/// the processor has the steps for it, the last step taking the last sixteen
/// again; shorter copies and other processors go to memcpy.
inline void CopyBytes(char* to, const char* from, std::size_t count) {
#if defined(__SSE2__)
  constexpr std::size_t kStep = 16;
  if (count >= kStep) {
    std::size_t at = 0;
    for (; at + kStep <= count; at += kStep) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    }
    if (at != count) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - kStep),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count - kStep)));
    }
    return;
  }
#endif
  if (count < 2) {
    if (count == 1) *to = *from;
    return;
  }
  if (count >= 16) {
    std::memcpy(to, from, count);
    return;
  }
  // Fewer than sixteen (a number's text, the last of a row): two moves of a
  // size known here, which overlap, where memcpy of a count known only now
  // would be a call.
  if (count >= 8) {
    CopyPair<8>(to, from, count);
  } else if (count >= 4) {
    CopyPair<4>(to, from, count);
  } else {
    CopyPair<2>(to, from, count);
  }
}

/// CopyBytes for a line's bytes, whose count changes from line to line: 16
/// to 96 bytes in six steps whatever the count, each step past the end
/// taking the last sixteen again (a loop would end after a number of steps
/// that the processor cannot guess); other counts as CopyBytes copies them.
inline void CopyLineBytes(char* to, const char* from, std::size_t count) {
#if defined(__SSE2__)
  constexpr std::size_t kStep = 16;
  constexpr std::size_t kFixedSteps = 6;
  if (count >= kStep && count <= kFixedSteps * kStep) {
    const std::size_t last = count - kStep;
    for (std::size_t step = 0; step < kFixedSteps * kStep; step += kStep) {
      const std::size_t at = step < last ? step : last;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    }
    return;
  }
#endif
  CopyBytes(to, from, count);
}

}  // namespace bw
