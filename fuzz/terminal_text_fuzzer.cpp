// The text for a terminal, cut into writes and puts into the lent room
// anywhere, with flushes among them, through buffers of any size, over a
// terminal's sink that lends room or none. What the terminal gets is as long
// as what was written; a byte differs only as a '?' in place of a byte the
// terminal would act on (a C0 byte but BEL and the cursor moves, DEL, a C1
// control of the character set, in UTF-8 the pair C2 80 to C2 9F); no such
// byte or pair is left anywhere in it, across the writes too; and without a
// flush before the end it is the whole text replaced at once.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "output/buffered_sink.h"
#include "output/terminal_text.h"

namespace bw::fuzz {
namespace {

using platform::TerminalCharset;

bool IsC1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

// A byte a terminal acts on by itself.
bool ActsAlone(unsigned char byte, TerminalCharset charset) {
  const bool kept = byte == 0x07 || (byte >= 0x09 && byte <= 0x0D);
  return (byte < 0x20 && !kept) || byte == 0x7F || (charset == TerminalCharset::kEightBit && IsC1(byte));
}

bool IsUtf8Control(const std::string& text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
         IsC1(static_cast<unsigned char>(text[at + 1]));
}

class LendingNothing final : public platform::ByteSink {
 public:
  explicit LendingNothing(std::string& got) : got_(got) {}
  void Write(const char* bytes, std::size_t count) override { got_.append(bytes, count); }
  void Flush() override {}
  // Stands for a terminal, which is never one of the run's files: nothing to ask.
  void AskBeforeFirstSend(std::function<bool()>) override {}

 private:
  std::string& got_;
};

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw::fuzz;
  FuzzedDataProvider input(data, size);
  const TerminalCharset charset = input.ConsumeBool() ? TerminalCharset::kUtf8 : TerminalCharset::kEightBit;
  const std::size_t capacity = input.ConsumeIntegralInRange<std::size_t>(0, 80);
  const std::size_t terminalCapacity = input.ConsumeIntegralInRange<std::size_t>(0, 100);
  std::string got;
  std::unique_ptr<bw::platform::ByteSink> terminal;
  if (terminalCapacity == 0) {
    terminal = std::make_unique<LendingNothing>(got);
  } else {
    terminal = std::make_unique<bw::platform::BufferedSink>(
        [&got](const char* bytes, std::size_t count) { got.append(bytes, count); }, terminalCapacity);
  }
  std::string written;
  bool flushedBeforeTheEnd = false;
  {
    bw::platform::TerminalTextSink sink(std::move(terminal), charset, capacity);
    while (input.remaining_bytes() > 0) {
      const int what = input.ConsumeIntegralInRange(0, 3);
      if (what == 0) {
        sink.Flush();
        flushedBeforeTheEnd = true;
        continue;
      }
      const std::string bytes = input.ConsumeRandomLengthString(200);
      if (bytes.empty()) continue;
      if (what == 1) {
        sink.Write(bytes.data(), bytes.size());
      } else if (char* const room = sink.Room(bytes.size())) {
        std::copy(bytes.begin(), bytes.end(), room);
        sink.Commit(room + bytes.size());
      } else {
        sink.Put(bytes.data(), bytes.size());
      }
      written += bytes;
    }
  }
  BW_REQUIRE(got.size() == written.size(), "the terminal got as many bytes as were written",
             Shown(written) + "\ngot " + Shown(got));
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto in = static_cast<unsigned char>(written[i]);
    const auto out = static_cast<unsigned char>(got[i]);
    BW_REQUIRE(!ActsAlone(out, charset) && !(charset == TerminalCharset::kUtf8 && IsUtf8Control(got, i)),
               "no byte the terminal acts on reaches it", Shown(written) + "\ngot " + Shown(got));
    if (out == in) continue;
    const bool control =
        ActsAlone(in, charset) ||
        (charset == TerminalCharset::kUtf8 && (IsUtf8Control(written, i) || (i > 0 && IsUtf8Control(written, i - 1))));
    BW_REQUIRE(out == '?' && control, "only a control becomes '?'",
               "at " + std::to_string(i) + ": " + Shown(written) + "\ngot " + Shown(got));
  }
  if (!flushedBeforeTheEnd) {
    std::string whole(written.size(), '\0');
    bw::platform::CopyReplacingTerminalControls(whole.data(), written.data(), written.size(), charset, false);
    BW_REQUIRE(got == whole, "the writes give what the whole text replaced at once gives",
               Shown(written) + "\ngot " + Shown(got) + "\nwhole " + Shown(whole));
  }
  return 0;
}
