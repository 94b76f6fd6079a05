#include "run/marker_search.h"

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "run/stripping_rule.h"

namespace bw {
namespace {

// Whether a selected marker begins at `at`, whose byte is one of the markers'
// first letters or any other.
bool SelectedMarkerAt(std::string_view line, std::size_t at, SelectedMarkers markers) {
  return (markers.files && MarkerAt(line, at, kFilesMarker)) ||
         (markers.uploaded && MarkerAt(line, at, kUploadedMarker));
}

}  // namespace

int FirstMarkerColumnPlain(std::string_view line, SelectedMarkers markers) {
  // The search begins behind the indent: kIndent is the offset of column 11.
  for (std::size_t at = kIndent; at < line.size(); ++at) {
    if (SelectedMarkerAt(line, at, markers)) return static_cast<int>(at) + 1;
  }
  return 0;
}

#if defined(__SSE2__)
namespace {

// The selected markers' first letters among the 16 bytes at `at`, one bit a byte.
unsigned FirstLetters(const char* at, __m128i first, __m128i second) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second))));
}

// The column of the first selected marker that begins at a set bit of
// `letters` (bit i for the byte at `step` + i), or 0.
int MarkerAmong(std::string_view line, std::size_t step, unsigned letters, SelectedMarkers markers) {
  for (; letters != 0; letters &= letters - 1) {
    const std::size_t hit = step + static_cast<std::size_t>(std::countr_zero(letters));
    const bool found = line[hit] == kFilesMarker.front() ? markers.files && MarkerAt(line, hit, kFilesMarker)
                                                         : markers.uploaded && MarkerAt(line, hit, kUploadedMarker);
    if (found) return static_cast<int>(hit) + 1;
  }
  return 0;
}

}  // namespace
#endif

int FirstMarkerColumn(std::string_view line, SelectedMarkers markers) {
#if defined(__SSE2__)
  constexpr std::size_t kStep = 16;
  // Lines of 40 bytes or more, the only ones searched, take the steps; a
  // shorter one, or a search for nothing, goes byte by byte.
  if (line.size() >= kIndent + kStep && (markers.files || markers.uploaded)) {
    const __m128i first = _mm_set1_epi8(markers.files ? kFilesMarker.front() : kUploadedMarker.front());
    const __m128i second = _mm_set1_epi8(markers.uploaded ? kUploadedMarker.front() : kFilesMarker.front());
    const char* const data = line.data();
    std::size_t at = kIndent;
    for (; at + kStep <= line.size(); at += kStep) {
      const unsigned letters = FirstLetters(data + at, first, second);
      if (letters == 0) continue;
      if (const int column = MarkerAmong(line, at, letters, markers)) return column;
    }
    if (at == line.size()) return 0;
    // The last bytes: the 16 that end the line, without those already seen.
    const std::size_t last = line.size() - kStep;
    const unsigned letters = FirstLetters(data + last, first, second) & (~0u << (at - last));
    return MarkerAmong(line, last, letters, markers);
  }
#endif
  return FirstMarkerColumnPlain(line, markers);
}

}  // namespace bw
