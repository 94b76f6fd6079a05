#include "output/terminal_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bw::platform {
namespace {

// The C0 bytes a terminal is given as they are: BEL rings, and TAB, LF, VT,
// FF and CR move the cursor as the stream's output column expects.
constexpr unsigned kKeptControls =
    (1u << 0x07) | (1u << 0x09) | (1u << 0x0A) | (1u << 0x0B) | (1u << 0x0C) | (1u << 0x0D);

bool IsShownAsItIs(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x7F) || (byte < 0x20 && ((kKeptControls >> byte) & 1u) != 0);
}

bool IsC1(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x80 && value <= 0x9F;
}

// Copies the bytes from `at` on that are shown as they are (printable ASCII
// or a kept control) up to the first that is not, and returns its place, or
// `count`. Nearly every byte of a list is one of those, so they are copied
// thirty-two and sixteen a step where the processor has the steps.
std::size_t CopyShownBytes(char* to, const char* from, std::size_t at, std::size_t count) {
#if defined(__SSE2__)
  // Compared as signed bytes: 0x20 to 0x7E are the bytes that one more puts
  // above 0x20; 0x09 to 0x0D the ones that 0x77 more puts from -128 to -124.
  const __m128i one = _mm_set1_epi8(1);
  const __m128i belowPrintable = _mm_set1_epi8(0x20);
  const __m128i toMoves = _mm_set1_epi8(0x77);
  const __m128i aboveMoves = _mm_set1_epi8(-123);
  const __m128i bel = _mm_set1_epi8(0x07);
  const auto kept = [&](__m128i v) {
    const __m128i printable = _mm_cmpgt_epi8(_mm_add_epi8(v, one), belowPrintable);
    const __m128i moves = _mm_cmpgt_epi8(aboveMoves, _mm_add_epi8(v, toMoves));
    return _mm_or_si128(_mm_or_si128(printable, moves), _mm_cmpeq_epi8(v, bel));
  };
  while (at + 32 <= count) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + 16), high);
    if (_mm_movemask_epi8(_mm_and_si128(kept(low), kept(high))) != 0xFFFF) break;
    at += 32;
  }
  while (at + 16 <= count) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
    const auto others = static_cast<unsigned>(~_mm_movemask_epi8(kept(v))) & 0xFFFFu;
    if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
    at += 16;
  }
#endif
  while (at < count && IsShownAsItIs(static_cast<unsigned char>(from[at]))) {
    to[at] = from[at];
    ++at;
  }
  return at;
}

}  // namespace

TerminalCharset CharsetOfCodeset(std::string_view codeset) {
  std::string name;
  for (const char c : codeset) {
    if (c != '-') name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return name == "UTF8" ? TerminalCharset::kUtf8 : TerminalCharset::kEightBit;
}

void CopyReplacingTerminalControls(char* to, const char* from, std::size_t count, TerminalCharset charset,
                                   bool afterC2) {
  std::size_t at = 0;
  if (afterC2 && charset == TerminalCharset::kUtf8 && count > 0 && IsC1(from[0])) to[at++] = '?';
  while ((at = CopyShownBytes(to, from, at, count)) < count) {
    const auto byte = static_cast<unsigned char>(from[at]);
    if (byte < 0x80) {
      // A C0 byte that is not kept, or DEL.
      to[at++] = '?';
    } else if (charset == TerminalCharset::kEightBit) {
      to[at] = IsC1(from[at]) ? '?' : from[at];
      ++at;
    } else if (byte == 0xC2 && at + 1 < count && IsC1(from[at + 1])) {
      to[at] = '?';
      to[at + 1] = '?';
      at += 2;
    } else {
      to[at] = from[at];
      ++at;
    }
  }
}

TerminalTextSink::TerminalTextSink(std::unique_ptr<ByteSink> terminal, TerminalCharset charset, std::size_t capacity)
    : terminal_(std::move(terminal)),
      charset_(charset),
      // Room for a held C2 and a byte behind it.
      capacity_(std::max<std::size_t>(capacity, 2)),
      buffer_(new char[capacity_]) {
  next_ = buffer_.get();
  end_ = next_ + capacity_;
}

TerminalTextSink::~TerminalTextSink() { Send(true); }

void TerminalTextSink::Write(const char* bytes, std::size_t count) {
  // Every byte goes through the buffer, to be replaced as it is sent on.
  while (count > 0) {
    if (next_ == end_) Send(false);
    const std::size_t part = std::min(count, static_cast<std::size_t>(end_ - next_));
    std::memcpy(next_, bytes, part);
    next_ += part;
    bytes += part;
    count -= part;
  }
}

void TerminalTextSink::Flush() {
  Send(true);
  terminal_->Flush();
}

void TerminalTextSink::Send(bool all) {
  char* const start = buffer_.get();
  const auto count = static_cast<std::size_t>(next_ - start);
  if (count == 0) return;
  const bool endsInC2 = charset_ == TerminalCharset::kUtf8 && start[count - 1] == '\xC2';
  // A C2 at the end may be the first half of a control: it waits for the
  // byte behind it, at the start of the buffer, unless all must go now.
  const bool hold = endsInC2 && !all;
  const std::size_t sending = count - (hold ? 1 : 0);
  // Replaced on the way into the room the terminal's sink lends, so that the
  // bytes are copied once; in place here where it lends none.
  char* to = terminal_->Room(sending);
  if (to == nullptr && terminal_->Next() != nullptr) {
    // A sink that lends room and has too little left: its bytes go first.
    terminal_->Flush();
    to = terminal_->Room(sending);
  }
  if (to != nullptr) {
    CopyReplacingTerminalControls(to, start, sending, charset_, afterC2_);
    terminal_->Commit(to + sending);
  } else {
    CopyReplacingTerminalControls(start, start, sending, charset_, afterC2_);
    terminal_->Write(start, sending);
  }
  afterC2_ = endsInC2 && !hold;
  next_ = start;
  if (hold) *next_++ = '\xC2';
}

}  // namespace bw::platform
