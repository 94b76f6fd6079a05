// Lines and items gathered from random bytes, with the host cutting reads at
// random sizes and sometimes refusing one. Whatever the bytes: a line holds
// no NUL and no Ctrl-Z and at most 32,766 bytes, lines read one after another
// are exactly the lines of the line rule, the end of the data stays the end,
// and each failure is one that reading can give.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "fakes/memory_file_system.h"
#include "fuzz_check.h"
#include "read_setup.h"
#include "support/line_model.h"
#include "textfile/text_files.h"

namespace bw::fuzz {
namespace {

constexpr const char* kPath = "C:\\IN.TXT";

void RequireCleanText(const std::string& text, const char* what) {
  BW_REQUIRE(text.find('\0') == std::string::npos, "no NUL is delivered", what + (": " + Shown(text)));
  BW_REQUIRE(text.find('\x1A') == std::string::npos, "no Ctrl-Z is delivered", what + (": " + Shown(text)));
  BW_REQUIRE(text.size() <= kModelLongestLine, "at most 32,766 bytes are delivered", what);
}

// No failure, or one of `codes`, or when the host refuses reads one of theirs.
void RequireReadCode(int code, bool faulty, std::initializer_list<int> codes) {
  BW_REQUIRE(code == 0 || OneOf(code, codes) || (faulty && IsReadFailureCode(code)), "a failure that reading can give",
             "code " + std::to_string(code));
}

// Lines only: they must be the model's, in order.
void ReadLines(TextFiles& files, const std::string& content, const ReadSetup& setup) {
  const ModelLines model = LinesOf(content);
  std::string line;
  for (std::size_t index = 0;; ++index) {
    bool atEnd = false;
    int code = CodeOf([&] { atEnd = files.AtEnd(1); });
    if (code != 0) {
      BW_REQUIRE(setup.faulty, "AtEnd fails only when the host refuses a read", "code " + std::to_string(code));
      RequireReadCode(code, true, {});
      return;
    }
    if (atEnd) {
      BW_REQUIRE(index == model.lines.size() && !model.endsInTooLongLine, "the data ends after the model's last line",
                 std::to_string(index) + " lines read, model has " + std::to_string(model.lines.size()));
      BW_REQUIRE(CodeOf([&] { files.ReadLine(1, line); }) == 62, "reading past the end gives 62");
      BW_REQUIRE(files.AtEnd(1), "the end stays the end");
      return;
    }
    BW_REQUIRE(index < model.lines.size() || model.endsInTooLongLine, "no line beyond the model's",
               std::to_string(index) + " lines already read");
    code = CodeOf([&] { files.ReadLine(1, line); });
    if (index == model.lines.size()) {
      // The model's next line is too long.
      BW_REQUIRE(code != 0, "a line of more than 32,766 bytes is refused");
      RequireReadCode(code, setup.faulty, {5});
      return;
    }
    if (code != 0) {
      BW_REQUIRE(setup.faulty, "a line the model reads is read",
                 "line " + std::to_string(index) + ", code " + std::to_string(code));
      RequireReadCode(code, true, {});
      return;
    }
    RequireCleanText(line, "line");
    BW_REQUIRE(line == model.lines[index], "each line is the model's",
               "line " + std::to_string(index) + ": " + Shown(line) + " versus " + Shown(model.lines[index]));
  }
}

// Lines and items in a random order: only what must hold for any mix.
void ReadMixed(TextFiles& files, std::uint32_t choices, const ReadSetup& setup) {
  bool ended = false;
  std::string line;
  for (int step = 0; step < 48; ++step) {
    choices = choices * 1103515245u + 12345u;
    const unsigned operation = (choices >> 16) % 4;
    int code = 0;
    switch (operation) {
      case 0: {
        bool atEnd = false;
        code = CodeOf([&] { atEnd = files.AtEnd(1); });
        if (code == 0) {
          BW_REQUIRE(!ended || atEnd, "the end stays the end");
          ended = atEnd;
        }
        RequireReadCode(code, setup.faulty, {});
        break;
      }
      case 1:
        code = CodeOf([&] { files.ReadLine(1, line); });
        if (code == 0) RequireCleanText(line, "line");
        RequireReadCode(code, setup.faulty,
                        ended ? std::initializer_list<int>{62} : std::initializer_list<int>{5, 14, 62});
        break;
      case 2: {
        float value = 0;
        code = CodeOf([&] { value = files.ReadNumberItem(1); });
        if (code == 0) BW_REQUIRE(std::isfinite(value), "a number item is finite");
        RequireReadCode(code, setup.faulty,
                        ended ? std::initializer_list<int>{62} : std::initializer_list<int>{5, 6, 13, 14, 62});
        break;
      }
      default: {
        std::string text;
        code = CodeOf([&] { text = files.ReadTextItem(1); });
        if (code == 0) RequireCleanText(text, "text item");
        RequireReadCode(code, setup.faulty,
                        ended ? std::initializer_list<int>{62} : std::initializer_list<int>{5, 14, 62});
        break;
      }
    }
    if (ended) BW_REQUIRE(code == 62 || operation == 0, "after the end every read gives 62");
    // A failure ends the program; nothing is read after it.
    if (code != 0) return;
  }
}

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  FuzzedDataProvider input(data, size);
  const bool linesOnly = input.ConsumeBool();
  const std::uint32_t choices = input.ConsumeIntegral<std::uint32_t>();
  const fuzz::ReadSetup setup = fuzz::TakeReadSetup(input, true);
  const std::string content = fuzz::TakeContent(input);

  platform::MemoryFileSystem fileSystem;
  fuzz::Install(fileSystem, fuzz::kPath, content, setup);
  TextFiles files(fileSystem);
  files.OpenForReading(fuzz::kPath, 1);
  if (linesOnly) {
    fuzz::ReadLines(files, content, setup);
  } else {
    fuzz::ReadMixed(files, choices, setup);
  }
  files.CloseAll();
  return 0;
}
