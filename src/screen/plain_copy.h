#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bw {

/// A byte below 0x20, which the screen does not simply show.
inline bool IsControl(char byte) { return static_cast<unsigned char>(byte) < 0x20; }

/// How many bytes of `text` from `from` on are no control bytes (below 0x20).
std::size_t PlainRun(std::string_view text, std::size_t from);

/// Copies `count` bytes to `to` and tells whether none was a control byte;
/// the copy is of no use when one was.
bool CopyPlain(char* to, const char* from, std::size_t count);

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
