/*
 * Checks that control characters bound for a terminal become question marks, first in the plain
 * copying function, then in the sink that buffers a stream before a terminal's sink. Single bytes
 * and UTF-8 pairs fix what the function must do. The stream test then takes that function, called
 * once on the whole text, as its reference: the recorded bytes must equal it however the stream
 * was cut, lent room or buffered. The last tests cover what a flush and the sink's end do with a
 * C2 still waiting.
 */
#include "output/terminal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "output/buffered_sink.h"

namespace bw::platform {
namespace {

using Charset = TerminalCharset;

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (const char byte : bytes) {
    // Where char is signed, 0x9B is negative and would index before the digits; as unsigned it
    // gives 9 and B.
    const auto value = static_cast<unsigned char>(byte);
    shown += kDigits[value >> 4];
    shown += kDigits[value & 0xF];
    shown += ' ';
  }
  return shown;
}

// The text as a terminal is given it, copied elsewhere and in place alike.
std::string Replaced(const std::string& text, Charset charset, bool afterC2 = false) {
  // Sized beforehand, as the function writes through a bare pointer; each replaced byte becomes
  // one '?', so the length never changes.
  std::string copied(text.size(), '\0');
  CopyReplacingTerminalControls(copied.data(), text.data(), text.size(), charset, afterC2);
  std::string inPlace = text;
  CopyReplacingTerminalControls(inPlace.data(), inPlace.data(), inPlace.size(), charset, afterC2);
  EXPECT_EQ(inPlace, copied) << "in place and copied differ";
  return copied;
}

// Case and hyphen make no difference for UTF-8; the other names tried, the empty one and UTF-16
// included, give the eight-bit set.
TEST(CharsetOfCodeset, NamesUtf8InItsSpellings) {
  for (const char* codeset : {"UTF-8", "utf-8", "UTF8", "utf8"}) {
    EXPECT_EQ(CharsetOfCodeset(codeset), Charset::kUtf8) << codeset;
  }
  for (const char* codeset : {"ANSI_X3.4-1968", "ISO-8859-1", "ISO-8859-15", "KOI8-R", "", "UTF-16"}) {
    EXPECT_EQ(CharsetOfCodeset(codeset), Charset::kEightBit) << codeset;
  }
}

// Every byte alone, behind a letter and before one (so that the steps of
// sixteen meet each at every place): which ones a terminal would act on.
TEST(CopyReplacingTerminalControls, ReplacesEachByteATerminalActsOn) {
  for (int value = 0; value <= 0xFF; ++value) {
    const auto byte = static_cast<char>(value);
    // The bell and 0x09 to 0x0D pass as they are; ESC, 0x1B, does not.
    const bool c0 = value < 0x20 && value != 0x07 && !(value >= 0x09 && value <= 0x0D);
    const bool c1 = value >= 0x80 && value <= 0x9F;
    for (const Charset charset : {Charset::kEightBit, Charset::kUtf8}) {
      const bool replaced = c0 || value == 0x7F || (c1 && charset == Charset::kEightBit);
      // Places 0, 7 and 14 lie in the first sixteen bytes, 21 and 28 in the second, 35 in the
      // eight left over.
      for (std::size_t at = 0; at < 40; at += 7) {
        std::string text(40, 'a');
        text[at] = byte;
        std::string expected = text;
        if (replaced) expected[at] = '?';
        EXPECT_EQ(Hex(Replaced(text, charset)), Hex(expected))
            << "byte " << value << " at " << at << (charset == Charset::kUtf8 ? " in UTF-8" : " in 8-bit");
      }
    }
  }
}

TEST(CopyReplacingTerminalControls, TakesUtf8ControlsAsPairs) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Literals are split after some escapes because a hex escape takes every hex digit behind it:
  // "\x9B31m" would read 9B31 as one value.
  const Case cases[] = {
      {"CSI encoded",
       "a\xC2\x9B"
       "31m",
       "a??31m"},
      {"the first C1", "\xC2\x80", "??"},
      {"the last C1", "x\xC2\x9F", "x??"},
      {"a no-break space is text", "\xC2\xA0", "\xC2\xA0"},
      {"a C2 before a C2 pair", "\xC2\xC2\x85", "\xC2??"},
      {"E acute and the euro sign stay whole", "\xC3\x89 \xE2\x82\xAC", "\xC3\x89 \xE2\x82\xAC"},
      {"a lone 0x9B is no control in UTF-8",
       "a\x9B"
       "b",
       "a\x9B"
       "b"},
      {"a C2 at the end with nothing behind", "abc\xC2", "abc\xC2"},
      {"the title, colour, cursor and screen of a hostile description",
       "EVIL \x1B]0;PWNED\x07\x1B[31m\x1B[?25l\x1B[?1049h", "EVIL ?]0;PWNED\x07?[31m?[?25l?[?1049h"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Replaced(c.text, Charset::kUtf8)), Hex(c.expected)) << c.name;
  EXPECT_EQ(Hex(Replaced("\xC2\x9B", Charset::kEightBit)), Hex("\xC2?")) << "8-bit: C2 is a letter, 9B a control";
  EXPECT_EQ(Hex(Replaced("\x9B"
                         "1",
                         Charset::kUtf8, true)),
            Hex("?1"))
      << "the second half of a C2 sent before";
  // The flag changes nothing in an eight-bit set, where 9B is a control by itself.
  EXPECT_EQ(Hex(Replaced("\x9B"
                         "1",
                         Charset::kEightBit, true)),
            Hex("?1"));
  // C2 A0 is a no-break space, so the flag alone must not cause a replacement.
  EXPECT_EQ(Hex(Replaced("\xA0"
                         "1",
                         Charset::kUtf8, true)),
            Hex("\xA0"
                "1"));
}

// What reaches the terminal's sink, kept outside it, as the sink goes with
// the one over it.
struct Record {
  std::string written;
  int flushes = 0;
};

class RecordingSink final : public ByteSink {
 public:
  explicit RecordingSink(Record& record) : record_(record) {}
  void Write(const char* bytes, std::size_t count) override { record_.written.append(bytes, count); }
  void Flush() override { ++record_.flushes; }
  // Stands for a terminal, which is never one of the run's files: nothing to ask.
  void AskBeforeFirstSend(std::function<bool()>) override {}
  // A fixed text, by which a test can tell that the outer sink passes on the terminal's own
  // answer.
  std::string WhyLost() const override { return "No space left on device (28)"; }

 private:
  Record& record_;
};

// The sink over a terminal's sink that lends no room, or over a buffered one
// of `terminalCapacity` bytes (0 for none) that lends it.
struct SinkUnderTest {
  SinkUnderTest(Charset charset, std::size_t capacity, std::size_t terminalCapacity = 0) {
    std::unique_ptr<ByteSink> terminal;
    if (terminalCapacity == 0) {
      terminal = std::make_unique<RecordingSink>(record);
    } else {
      // The callback keeps `this`, so a SinkUnderTest must stay where it was built.
      terminal = std::make_unique<BufferedSink>(
          [this](const char* bytes, std::size_t count) { record.written.append(bytes, count); }, terminalCapacity);
    }
    sink = std::make_unique<TerminalTextSink>(std::move(terminal), charset, capacity);
  }
  // Declared before the sink and so destroyed after it: bytes the sink sends as it goes still find
  // the record alive.
  Record record;
  std::unique_ptr<TerminalTextSink> sink;
};

// A stream cut into writes anywhere, puts into the lent room among them, and
// a buffer of any size: the terminal gets what the whole stream replaced at
// once would be, a C2 at the end of a full buffer included.
TEST(TerminalTextSink, SendsTheStreamAsIfReplacedWhole) {
  std::mt19937 random(26);
  // C2 stands three times among the sixteen bytes, so that pairs, and a C2 cut from its second
  // half, come up often.
  const std::string alphabet = "ab \t\r\n\x07\x1B\x7F\xC2\xC2\xC2\x85\x9B\xA0\xC3";
  for (int round = 0; round < 400; ++round) {
    std::string stream(random() % 300, ' ');
    for (char& byte : stream) {
      byte = random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    }
    for (const Charset charset : {Charset::kEightBit, Charset::kUtf8}) {
      const std::size_t capacity = 2 + random() % 40;
      const std::size_t terminalCapacity = random() % 2 == 0 ? 0 : 1 + random() % 60;
      SinkUnderTest under(charset, capacity, terminalCapacity);
      for (std::size_t at = 0; at < stream.size();) {
        const std::size_t part = std::min<std::size_t>(stream.size() - at, random() % 60);
        // A part of 0 still asks for one byte of room and then writes nothing. Room that is lent
        // may also be left uncommitted and followed by a Write, which must not disturb the stream.
        if (char* room = under.sink->Room(part == 0 ? 1 : part); room != nullptr && part > 0 && random() % 2 == 0) {
          std::copy_n(stream.data() + at, part, room);
          under.sink->Commit(room + part);
        } else {
          under.sink->Write(stream.data() + at, part);
        }
        at += part;
      }
      under.sink->Flush();
      EXPECT_EQ(Hex(under.record.written), Hex(Replaced(stream, charset)))
          << "round " << round << ", capacity " << capacity << ", the terminal's " << terminalCapacity << ", stream "
          << Hex(stream);
      // Only RecordingSink counts flushes; behind a BufferedSink the count stays 0.
      if (terminalCapacity == 0) {
        EXPECT_EQ(under.record.flushes, 1);
      }
    }
  }
}

TEST(TerminalTextSink, AC2ThatAFlushSentMakesNoControlWithTheNextByte) {
  SinkUnderTest under(Charset::kUtf8, 16);
  under.sink->Write("ab\xC2", 3);
  under.sink->Flush();
  EXPECT_EQ(Hex(under.record.written), Hex("ab\xC2")) << "a flush sends every byte";
  under.sink->Write(
      "\x9B"
      "31m",
      4);
  under.sink->Flush();
  EXPECT_EQ(Hex(under.record.written), Hex("ab\xC2?31m"));
  EXPECT_EQ(under.record.flushes, 2);
}

TEST(TerminalTextSink, SendsWhatIsLeftWhenItGoesAndTellsTheTerminalsLoss) {
  SinkUnderTest under(Charset::kUtf8, 16);
  EXPECT_EQ(under.sink->WhyLost(), "No space left on device (28)");
  // Five bytes fit in the buffer of 16, so nothing is sent until reset destroys the sink; the
  // final C2 then goes out unchanged.
  under.sink->Write("\x1B[2J\xC2", 5);
  EXPECT_EQ(under.record.written, "") << "held in the buffer";
  under.sink.reset();
  EXPECT_EQ(Hex(under.record.written), Hex("?[2J\xC2"));
}

}  // namespace
}  // namespace bw::platform
