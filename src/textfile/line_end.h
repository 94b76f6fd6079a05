#pragma once

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bw {

/// The first CR or LF in [from, stop), or stop when there is none. Bytes from
/// stop up to `limit` (the end of the buffer, at or behind stop) may be read,
/// never written or used: reading in steps of 16 is then safe up to the last
/// step that ends at `limit`, and what lies behind stop is masked off.
/// Where SSE2 is missing the bytes are looked at one by one.
inline const char* FindCrOrLf(const char* from, const char* stop, const char* limit) {
  const char* at = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (at < stop && limit - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const int marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    if (marks != 0) {
      const char* const hit = at + std::countr_zero(static_cast<unsigned>(marks));
      return hit < stop ? hit : stop;
    }
    at += 16;
  }
  if (at >= stop) return stop;
#else
  (void)limit;
#endif
  while (at != stop && *at != '\r' && *at != '\n') ++at;
  return at;
}

}  // namespace bw
