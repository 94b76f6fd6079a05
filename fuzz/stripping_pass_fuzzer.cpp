// The whole pass over an in-memory file system with random settings and a
// random list, reads cut at random sizes and sometimes a disk that fills up.
// The outcome is worked out beforehand by a model of its own: "DIR.SAV" holds
// exactly the list's kept lines in order, each with CR LF (cut where the disk
// filled up), the failure is the one the model names, and the list, the
// settings file and, when the run failed before writing, "DIR.SAV" are left
// as they were. The pass runs as the program runs it, its loop made for the
// status screen of the display console or of the stream console, or on a
// view that shows nothing; a pass that ends well shows the model's counts in
// its summary.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fakes/memory_byte_sink.h"
#include "fakes/memory_display.h"
#include "fakes/memory_file_system.h"
#include "fakes/silent_status_view.h"
#include "fuzz_check.h"
#include "picture/cell_grid.h"
#include "read_setup.h"
#include "run/pass_sightings.h"
#include "run/status_view.h"
#include "run/stripping_pass.h"
#include "screen/grid_console.h"
#include "screen/number_text.h"
#include "screen/status_screen.h"
#include "screen/stream_console.h"
#include "settings/settings.h"
#include "support/line_model.h"
#include "textfile/canonical_path.h"
#include "textfile/text_files.h"

namespace bw::fuzz {
namespace {

constexpr const char* kSettingsPath = "C:\\BRNDL.CFG";
constexpr const char* kListPath = "C:\\LIST.TXT";
constexpr const char* kDirSavPath = "C:\\DIR.SAV";

std::string TakeListPath(FuzzedDataProvider& input) {
  static constexpr const char* kPaths[] = {"LIST.TXT",  "list.txt", "C:\\LIST.TXT", ".\\LIST.TXT", "\\list.txt",
                                           "DIR.SAV",   "",         "A,B",          "NOPE.TXT",    "BRNDL.CFG",
                                           "X:LIST.TXT"};
  if (input.ConsumeIntegralInRange<int>(0, 15) == 15) return input.ConsumeRandomLengthString(20);
  return input.PickValueInArray(kPaths);
}

std::string TakeColumnText(FuzzedDataProvider& input) {
  static constexpr const char* kColumns[] = {"0",     "-0",   "0.4",   "10.5", "11.5", "32767.5",
                                             "32768", "1E38", "40000", "&H20", "-5",   "28.5"};
  switch (input.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
      return input.PickValueInArray(kColumns);
    case 1:
      return input.ConsumeRandomLengthString(12);
    default:
      return std::to_string(input.ConsumeIntegralInRange<int>(1, 70));
  }
}

std::string TakeAction(FuzzedDataProvider& input) {
  static constexpr const char* kActions[] = {"U", "F", "", "u", "f", "X", "UF", "\"f\""};
  if (input.ConsumeIntegralInRange<int>(0, 7) == 7) return input.ConsumeRandomLengthString(6);
  return input.PickValueInArray(kActions);
}

// A list built of pieces: raw bytes, entry lines and indented lines that
// carry a marker (or nearly) at some column, with assorted line ends.
std::string TakeList(FuzzedDataProvider& input) {
  static constexpr const char* kMarkers[] = {"Files: ", "Uploaded by: ", "files: ", "Uploaded by:", "Files:"};
  static constexpr const char* kEnds[] = {"\r\n", "\r\n", "\r", "\n", "", "\n\r"};
  std::string list;
  const int pieces = input.ConsumeIntegralInRange<int>(0, 40);
  for (int i = 0; i < pieces && input.remaining_bytes() > 0; ++i) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
        list += input.ConsumeRandomLengthString(80);
        break;
      case 1:
        list += "PKZ204G.EXE  " + input.ConsumeRandomLengthString(40) + input.PickValueInArray(kEnds);
        break;
      default:
        list += std::string(10, ' ') + std::string(input.ConsumeIntegralInRange<std::size_t>(0, 40), ' ') +
                input.PickValueInArray(kMarkers) + input.ConsumeRandomLengthString(40) + input.PickValueInArray(kEnds);
        break;
    }
  }
  return list;
}

// markerColumn as a column, by its own reckoning: the nearest integer, a half
// going to the even neighbour; nothing when that is no 16-bit integer.
std::optional<int> ModelColumn(float markerColumn) {
  const double value = markerColumn;
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  if (whole < -32768.0 || whole > 32767.0) return std::nullopt;
  return static_cast<int>(whole);
}

// The verdict on one line: 0 kept, 1 left out, else the failure code.
int ModelVerdict(const std::string& line, const Settings& settings) {
  if (line.size() < 40 || line.compare(0, 10, std::string(10, ' ')) != 0) return 0;
  const struct {
    bool selected;
    std::string marker;
  } tests[] = {{settings.action != "U", "Files: "}, {settings.action != "F", "Uploaded by: "}};
  int verdict = 0;
  for (const auto& test : tests) {
    if (!test.selected) continue;
    const std::optional<int> column = ModelColumn(settings.markerColumn);
    if (!column) return 6;
    if (*column < 1) return 5;
    const std::size_t start = static_cast<std::size_t>(*column) - 1;
    if (start < line.size() && line.compare(start, test.marker.size(), test.marker) == 0 &&
        line.size() - start >= test.marker.size()) {
      verdict = 1;
    }
  }
  return verdict;
}

struct ModelPass {
  std::string output;  ///< what "DIR.SAV" holds when the disk has room
  int code = 0;        ///< the failure of the pass itself, or 0
  float linesRead = 0;
  float linesDeleted = 0;
  /// What the warnings are told: lines shorter than 40 bytes with a selected
  /// marker at the column, the first one's number, and until a line is left
  /// out, the columns of the first selected marker in each long line kept.
  std::uint64_t shortMarked = 0;
  std::uint64_t firstShortMarked = 0;
  std::vector<std::uint64_t> columns;
};

// Whether `marker` stands whole at the 0-based `start` of `line`.
bool MarkerAt(const std::string& line, std::size_t start, const std::string& marker) {
  return start <= line.size() && line.size() - start >= marker.size() &&
         line.compare(start, marker.size(), marker) == 0;
}

bool SelectedMarkerAt(const std::string& line, std::size_t start, const Settings& settings) {
  return (settings.action != "U" && MarkerAt(line, start, "Files: ")) ||
         (settings.action != "F" && MarkerAt(line, start, "Uploaded by: "));
}

// What the warnings see of a line, by the model's own reckoning.
void ModelSightings(const std::string& line, std::uint64_t number, int verdict, const Settings& settings,
                    ModelPass& pass) {
  if (line.size() < 10 || line.compare(0, 10, std::string(10, ' ')) != 0) return;
  if (line.size() >= 40) {
    if (verdict != 0 || pass.linesDeleted != 0) return;
    for (std::size_t start = 10; start < line.size(); ++start) {
      if (!SelectedMarkerAt(line, start, settings)) continue;
      if (pass.columns.size() <= start + 1) pass.columns.resize(start + 2);
      ++pass.columns[start + 1];
      return;
    }
    return;
  }
  const std::optional<int> column = ModelColumn(settings.markerColumn);
  if (column && *column > 10 && SelectedMarkerAt(line, static_cast<std::size_t>(*column) - 1, settings)) {
    if (pass.shortMarked++ == 0) pass.firstShortMarked = number;
  }
}

ModelPass RunModel(const std::string& list, const Settings& settings) {
  ModelPass pass;
  const ModelLines lines = LinesOf(list);
  std::uint64_t number = 0;
  for (const std::string& line : lines.lines) {
    pass.linesRead += 1;
    const int verdict = ModelVerdict(line, settings);
    if (verdict > 1) {
      pass.code = verdict;
      return pass;
    }
    ModelSightings(line, ++number, verdict, settings, pass);
    if (verdict == 1) {
      pass.linesDeleted += 1;
    } else {
      pass.output += line + "\r\n";
    }
  }
  if (lines.endsInTooLongLine) pass.code = 5;
  return pass;
}

// The summary row as the status screen writes it.
std::string Summary(float linesRead, float linesDeleted) {
  return NumberText(linesRead) + "  lines read and " + NumberText(linesDeleted) + "  lines deleted.";
}

std::string Codes(int passCode, const std::vector<int>& closeCodes) {
  std::string text = "pass " + std::to_string(passCode) + ", closing";
  for (const int code : closeCodes) text += " " + std::to_string(code);
  return text;
}

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  using namespace bw::fuzz;
  FuzzedDataProvider input(data, size);
  enum class Route { kDisplay, kStream, kSilent };
  const Route route = input.PickValueInArray({Route::kDisplay, Route::kStream, Route::kSilent});
  std::string settingsText;
  if (input.ConsumeIntegralInRange<int>(0, 15) == 15) {
    settingsText = input.ConsumeRandomLengthString(60);
  } else {
    settingsText = TakeListPath(input) + "\r\n" + TakeColumnText(input) + "\r\n" + TakeAction(input) + "\r\n";
  }
  const std::optional<std::string> oldOutput =
      input.ConsumeBool() ? std::optional<std::string>(std::string(600, 'o') + "\r\n") : std::nullopt;
  const bool diskFills = input.ConsumeIntegralInRange<int>(0, 3) == 3;
  const std::size_t room = input.ConsumeIntegralInRange<std::size_t>(0, 4000);
  const ReadSetup setup = TakeReadSetup(input, false);
  const std::string list = TakeList(input);

  platform::MemoryFileSystem fileSystem;
  fileSystem.AddFile(kSettingsPath, settingsText);
  Install(fileSystem, kListPath, list, setup);
  if (oldOutput) fileSystem.AddFile(kDirSavPath, *oldOutput);
  if (diskFills) fileSystem.SetCapacity('C', settingsText.size() + list.size() + room);

  // What the run must do, found before it runs. The settings and the opening
  // of the list have targets of their own; here their outcome is taken from a
  // probe that changes nothing.
  Settings settings;
  int expectedCode = 0;
  std::string listContent;
  ModelPass model;
  {
    TextFiles probe(fileSystem);
    expectedCode = CodeOf([&] { settings = LoadSettings(probe); });
    if (expectedCode == 0) expectedCode = CodeOf([&] { probe.OpenForReading(settings.listPath, 10); });
    if (expectedCode == 0) {
      const std::string listName = CanonicalForm(settings.listPath, fileSystem);
      if (listName == CanonicalForm("DIR.SAV", fileSystem)) expectedCode = 55;
      listContent = fileSystem.Content(listName).value_or("");
    }
    probe.CloseAll();
  }
  const bool writes = expectedCode == 0;
  if (writes) model = RunModel(listContent, settings);

  TextFiles files(fileSystem);
  platform::MemoryDisplay display;
  GridConsole grid(display, [] { return std::int64_t{0}; });
  StatusScreen<GridConsole> gridScreen(grid);
  platform::MemoryByteSink standardOutput;
  StreamConsole stream(standardOutput);
  StatusScreen<StreamConsole> streamScreen(stream);
  SilentStatusView silent;
  PassCounts counts;
  PassSightings sightings;
  const int passCode = CodeOf([&] {
    switch (route) {
      case Route::kDisplay:
        counts = RunStrippingPass(files, gridScreen, sightings);
        break;
      case Route::kStream:
        counts = RunStrippingPass(files, streamScreen, sightings);
        break;
      case Route::kSilent:
        counts = RunStrippingPass<StatusView>(files, silent, sightings);
        break;
    }
  });
  std::vector<int> closeCodes;
  for (;;) {
    const int code = CodeOf([&] { files.CloseAll(); });
    if (code == 0) break;
    closeCodes.push_back(code);
  }
  const std::string codes = Codes(passCode, closeCodes);

  BW_REQUIRE(fileSystem.Content(kSettingsPath) == settingsText, "the settings file is only read");
  BW_REQUIRE(fileSystem.Content(kListPath) == list, "the list is only read");
  BW_REQUIRE(fileSystem.OpenHandleCount() == 0, "every file is closed at the end");
  if (!writes) {
    BW_REQUIRE(passCode == expectedCode && closeCodes.empty(), "the failure before the pass is the probe's",
               codes + ", expected " + std::to_string(expectedCode));
    BW_REQUIRE(fileSystem.Content(kDirSavPath) == oldOutput, "DIR.SAV is not touched when the run fails before it");
    return 0;
  }

  const std::optional<std::string> output = fileSystem.Content(kDirSavPath);
  BW_REQUIRE(output.has_value(), "DIR.SAV exists once it was opened");
  const std::size_t kept = model.output.size();
  if (!diskFills || kept <= room) {
    BW_REQUIRE(passCode == model.code && closeCodes.empty(), "the pass fails as the model says",
               codes + ", model " + std::to_string(model.code));
    BW_REQUIRE(*output == model.output, "DIR.SAV holds the kept lines in order and nothing else",
               Shown(*output) + "\nversus model\n" + Shown(model.output));
    if (model.code == 0) {
      BW_REQUIRE(counts.linesRead == model.linesRead && counts.linesDeleted == model.linesDeleted,
                 "the counters are the model's");
      const std::string summary = Summary(model.linesRead, model.linesDeleted);
      if (route == Route::kDisplay) {
        const std::string row(reinterpret_cast<const char*>(grid.Grid().Row(15)), summary.size());
        BW_REQUIRE(row == summary, "the screen's summary gives the model's counts", Shown(row));
      } else if (route == Route::kStream) {
        BW_REQUIRE(standardOutput.Bytes().ends_with(summary + "\r\n"),
                   "the summary on standard output gives the model's counts", Shown(standardOutput.Bytes()));
      }
      std::vector<std::uint64_t> columns = sightings.FirstMarkerColumns();
      while (!columns.empty() && columns.back() == 0) columns.pop_back();
      while (!model.columns.empty() && model.columns.back() == 0) model.columns.pop_back();
      BW_REQUIRE(columns == model.columns, "the columns of the first markers are the model's");
      BW_REQUIRE(sightings.ShortMarkedLines() == model.shortMarked &&
                     sightings.FirstShortMarkedLine() == model.firstShortMarked,
                 "the short lines with a marker are the model's");
    }
    return 0;
  }
  // The disk fills up. Full blocks go out while lines are added; if one of
  // them crosses the room, the pass itself ends with 61, else the last block
  // does at the finish or when the program closes the files.
  const std::size_t flushedDuringPass = kept == 0 ? 0 : (kept - 1) / 512 * 512;
  if (model.code == 0 || flushedDuringPass > room) {
    BW_REQUIRE(passCode == 61 && closeCodes.empty(), "a full disk ends the pass with 61", codes);
  } else {
    BW_REQUIRE(passCode == model.code && closeCodes == std::vector<int>{61},
               "the pass's own failure first, then 61 while closing", codes);
  }
  BW_REQUIRE(*output == model.output.substr(0, room), "DIR.SAV keeps every byte that had room, in order",
             Shown(*output) + "\nversus model\n" + Shown(model.output.substr(0, room)));
  return 0;
}
