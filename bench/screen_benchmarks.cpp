// Micro-benchmarks of the screen: each console's printing (the display
// console on a display that only counts its frames, the stream console on a
// buffered standard output whose writes are only counted), the number text,
// and the whole pass drawn on the status screen made for each console, run
// by the pass's loop made for that screen as the program runs it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "buffer_file_system.h"
#include "display/display.h"
#include "display/terminal_presenter.h"
#include "output/buffered_sink.h"
#include "picture/cell_grid.h"
#include "run/pass_sightings.h"
#include "run/stripping_pass.h"
#include "screen/frame_pacer.h"
#include "screen/grid_console.h"
#include "screen/number_text.h"
#include "screen/status_screen.h"
#include "screen/stream_console.h"
#include "textfile/text_files.h"
#include "upload_list.h"

namespace {

// A display that only counts the frames it is handed.
class FrameCountingDisplay final : public bw::platform::Display {
 public:
  bw::picture::CellPosition StartCursor() const override { return {}; }
  void Present(const bw::picture::CellGrid&, bw::picture::CellPosition, bw::picture::CursorMode) override { ++frames_; }
  void Bell() override {}
  void TakeAsShown(const bw::picture::CellGrid&) override {}
  std::int64_t Frames() const { return frames_; }

 private:
  std::int64_t frames_ = 0;
};

// Standard output on the redirected route, buffered as in the program; the
// host writes are only counted.
struct CountedOutput {
  std::size_t bytes = 0;
  bw::platform::BufferedSink sink{[this](const char*, std::size_t count) { bytes += count; }};
};

std::vector<std::string> SomeLines(std::size_t count) {
  bw::bench::UploadListMaker maker(1993);
  std::vector<std::string> lines(count);
  for (auto& line : lines) maker.NextLine(line);
  return lines;
}

// The line field of the status screen as the general calls: a filler of 80
// blanks, then the line.
void PrintLinesOn(benchmark::State& state, bw::Console& console) {
  const std::vector<std::string> lines = SomeLines(1000);
  const std::string blanks(80, ' ');
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      console.MoveCursor(8, 1);
      console.PrintText(blanks, false);
      console.MoveCursor(8, 1);
      console.PrintText(line, false);
      bytes += blanks.size() + line.size();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
void BM_PrintText_Display(benchmark::State& state) {
  FrameCountingDisplay display;
  bw::GridConsole console(display, bw::SteadyClock());
  PrintLinesOn(state, console);
  benchmark::DoNotOptimize(console.Grid().At(8, 1));
}
void BM_PrintText_Redirected(benchmark::State& state) {
  CountedOutput output;
  bw::StreamConsole console(output.sink);
  PrintLinesOn(state, console);
  benchmark::DoNotOptimize(output.bytes);
}
BENCHMARK(BM_PrintText_Display);
BENCHMARK(BM_PrintText_Redirected);

// The length field: whole numbers as a pass shows them.
void BM_PrintNumber(benchmark::State& state) {
  FrameCountingDisplay display;
  bw::GridConsole console(display, bw::SteadyClock());
  float value = 0.0f;
  for (auto _ : state) {
    console.MoveCursor(6, 43);
    console.PrintNumber(value);
    value = value < 16777216.0f ? value + 1.0f : 0.0f;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PrintNumber);

void BM_NumberText_Whole(benchmark::State& state) {
  float value = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bw::NumberText(value));
    value = value < 16777216.0f ? value + 1.0f : 0.0f;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_NumberText_Whole);

void BM_NumberText_Fraction(benchmark::State& state) {
  const float values[] = {0.5f, 123.456f, 1e-7f, 1.5e-7f, 0.01234567f, 12345678.0f, 3.4e38f, -2.75f};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bw::NumberText(values[i]));
    i = (i + 1) % (sizeof values / sizeof values[0]);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_NumberText_Fraction);

// An upload list of `lines` lines with its settings, in memory.
struct ListFiles {
  explicit ListFiles(unsigned long long lines) : list(bw::bench::MakeUploadList(lines)) {
    fileSystem.AddFile("C:\\BRNDL.CFG", "LIST.LST\r\n32\r\nB\r\n");
    fileSystem.AddFile("C:\\LIST.LST", list);
  }
  std::string list;
  bw::bench::BufferFileSystem fileSystem;
};

void CountPass(benchmark::State& state, const ListFiles& files, unsigned long long lines) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.list.size()));
}

// The whole pass drawn on the status screen of the display console, whose
// frames are only counted.
void BM_StrippingPass_Display(benchmark::State& state) {
  const auto lines = static_cast<unsigned long long>(state.range(0));
  ListFiles list(lines);
  std::int64_t frames = 0;
  for (auto _ : state) {
    FrameCountingDisplay display;
    bw::GridConsole console(display, bw::SteadyClock());
    bw::StatusScreen<bw::GridConsole> screen(console);
    bw::TextFiles files(list.fileSystem);
    bw::PassSightings sightings;
    benchmark::DoNotOptimize(bw::RunStrippingPass(files, screen, sightings));
    frames += display.Frames();
  }
  state.counters["frames_per_pass"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  CountPass(state, list, lines);
}
BENCHMARK(BM_StrippingPass_Display)->Arg(10000);

// The whole pass drawn on the status screen of the stream console, into a
// buffered standard output.
void BM_StrippingPass_Redirected(benchmark::State& state) {
  const auto lines = static_cast<unsigned long long>(state.range(0));
  ListFiles list(lines);
  CountedOutput output;
  for (auto _ : state) {
    bw::StreamConsole console(output.sink);
    bw::StatusScreen<bw::StreamConsole> screen(console);
    bw::TextFiles files(list.fileSystem);
    bw::PassSightings sightings;
    benchmark::DoNotOptimize(bw::RunStrippingPass(files, screen, sightings));
    output.sink.Flush();
  }
  state.counters["sink_bytes_per_line"] =
      static_cast<double>(output.bytes) / static_cast<double>(state.iterations() * lines);
  CountPass(state, list, lines);
}
BENCHMARK(BM_StrippingPass_Redirected)->Arg(10000);

// The pass drawn on the terminal as the program has it: the grid presented
// at about 30 frames a second, each frame's bytes rendered for an 80 by 25
// terminal; here the bytes are only counted.
void BM_StrippingPass_Terminal(benchmark::State& state) {
  const auto lines = static_cast<unsigned long long>(state.range(0));
  ListFiles list(lines);
  std::size_t sent = 0;
  for (auto _ : state) {
    bw::platform::TerminalPresenter display({25, 80}, [&sent](const char*, std::size_t count) { sent += count; });
    bw::GridConsole console(display, bw::SteadyClock());
    bw::StatusScreen<bw::GridConsole> screen(console);
    bw::TextFiles files(list.fileSystem);
    bw::PassSightings sightings;
    benchmark::DoNotOptimize(bw::RunStrippingPass(files, screen, sightings));
    console.EndConsole();
  }
  state.counters["terminal_bytes_per_pass"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
  CountPass(state, list, lines);
}
BENCHMARK(BM_StrippingPass_Terminal)->Arg(10000);

}  // namespace
