// The settings file from random bytes, read as the program reads it, with
// reads cut at random sizes. Each failure is one the settings file can give;
// after success the file is closed, listPath is the first line of the line
// rule, and action holds no small letter.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "fakes/memory_file_system.h"
#include "fuzz_check.h"
#include "read_setup.h"
#include "settings/settings.h"
#include "support/line_model.h"
#include "textfile/text_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  using namespace bw::fuzz;
  FuzzedDataProvider input(data, size);
  const ReadSetup setup = TakeReadSetup(input, false);
  const std::string content = TakeContent(input);

  platform::MemoryFileSystem fileSystem;
  Install(fileSystem, "C:\\BRNDL.CFG", content, setup);
  TextFiles files(fileSystem);
  Settings settings;
  const int code = CodeOf([&] { settings = LoadSettings(files); });
  const ModelLines model = LinesOf(content);

  BW_REQUIRE(OneOf(code, {0, 5, 6, 13, 14, 62}), "a failure the settings file can give",
             "code " + std::to_string(code));
  if (model.lines.empty()) {
    BW_REQUIRE(code == (model.endsInTooLongLine ? 5 : 62), "no first line: 62, a first line too long: 5",
               "code " + std::to_string(code));
  }
  if (code == 0) {
    BW_REQUIRE(!files.IsOpen(10), "the settings file is closed after reading");
    BW_REQUIRE(settings.listPath == model.lines.at(0), "listPath is the whole first line",
               Shown(settings.listPath) + " versus " + Shown(model.lines.at(0)));
    BW_REQUIRE(std::isfinite(settings.markerColumn), "markerColumn is finite");
    BW_REQUIRE(settings.action.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos,
               "action is upper-cased", Shown(settings.action));
    BW_REQUIRE(settings.action.find_first_of(std::string("\0\x1A", 2)) == std::string::npos,
               "action holds no NUL or Ctrl-Z", Shown(settings.action));
    BW_REQUIRE(settings.action.size() <= kModelLongestLine, "action has at most 32,766 bytes");
  }
  files.CloseAll();
  return 0;
}
