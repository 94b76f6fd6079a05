#pragma once

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

}  // namespace bw
