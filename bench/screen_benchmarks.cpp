// Micro-benchmarks of the screen: the Console's printing on a display held in
// memory and on the redirected route, the number text, and the whole pass
// drawn on the status screen.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "buffer_file_system.h"
#include "display/display.h"
#include "display/frame_pacer.h"
#include "display/paced_terminal_display.h"
#include "run/stripping_pass.h"
#include "screen/console.h"
#include "screen/status_screen.h"
#include "textfile/text_files.h"
#include "upload_list.h"

namespace {

// 80 by 25 cells in memory, as the terminal display keeps them, without any
// bookkeeping of its own.
class CellDisplay final : public bw::platform::Display {
 public:
  int Rows() const override { return 25; }
  int Columns() const override { return 80; }
  bw::platform::CellPosition StartCursor() const override { return {}; }
  void WriteCells(int row, int column, const char* bytes, std::size_t count) override {
    std::memcpy(&cells_[static_cast<std::size_t>((row - 1) * 80 + (column - 1))], bytes, count);
  }
  void ClearRows(int firstRow, int lastRow) override {
    std::memset(&cells_[static_cast<std::size_t>((firstRow - 1) * 80)], ' ',
                static_cast<std::size_t>((lastRow - firstRow + 1) * 80));
  }
  void ScrollUp(int firstRow, int lastRow) override {
    std::memmove(&cells_[static_cast<std::size_t>((firstRow - 1) * 80)],
                 &cells_[static_cast<std::size_t>(firstRow * 80)], static_cast<std::size_t>((lastRow - firstRow) * 80));
    std::memset(&cells_[static_cast<std::size_t>((lastRow - 1) * 80)], ' ', 80);
  }
  void Bell() override {}
  void HideCursor() override {}
  void ShowCursor(bw::platform::CellPosition) override {}
  void Flush() override {}
  void Detach(bw::platform::CellPosition) override {}

 private:
  std::array<char, 80 * 25> cells_{};
};

// Standard output on the redirected route: the bytes are only counted.
class CountingSink final : public bw::platform::ByteSink {
 public:
  void Write(const char*, std::size_t count) override { bytes_ += count; }
  void Flush() override {}
  std::size_t Bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

std::vector<std::string> SomeLines(std::size_t count) {
  bw::bench::UploadListMaker maker(1993);
  std::vector<std::string> lines(count);
  for (auto& line : lines) maker.NextLine(line);
  return lines;
}

// The line field of the status screen: a filler of 80 blanks, then the line.
void PrintLines(benchmark::State& state, bool toDisplay) {
  const std::vector<std::string> lines = SomeLines(1000);
  const std::string blanks(80, ' ');
  CellDisplay display;
  CountingSink sink;
  bw::Console console(display, sink, toDisplay);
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
  benchmark::DoNotOptimize(sink.Bytes());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
void BM_PrintText_Display(benchmark::State& state) { PrintLines(state, true); }
void BM_PrintText_Redirected(benchmark::State& state) { PrintLines(state, false); }
BENCHMARK(BM_PrintText_Display);
BENCHMARK(BM_PrintText_Redirected);

// The length field: whole numbers as a pass shows them.
void BM_PrintNumber(benchmark::State& state) {
  CellDisplay display;
  CountingSink sink;
  bw::Console console(display, sink, true);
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

// The whole pass drawn on the status screen, on the display or redirected.
void PassOnScreen(benchmark::State& state, bool toDisplay) {
  const auto lines = static_cast<unsigned long long>(state.range(0));
  const std::string list = bw::bench::MakeUploadList(lines);
  bw::bench::BufferFileSystem fileSystem;
  fileSystem.AddFile("C:\\BRNDL.CFG", "LIST.LST\r\n32\r\nB\r\n");
  fileSystem.AddFile("C:\\LIST.LST", list);
  CellDisplay display;
  CountingSink sink;
  for (auto _ : state) {
    bw::Console console(display, sink, toDisplay);
    bw::StatusScreen screen(console);
    bw::TextFiles files(fileSystem);
    benchmark::DoNotOptimize(bw::RunStrippingPass(files, screen));
  }
  state.counters["sink_bytes_per_line"] =
      static_cast<double>(sink.Bytes()) / static_cast<double>(state.iterations() * lines);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
void BM_StrippingPass_Display(benchmark::State& state) { PassOnScreen(state, true); }
void BM_StrippingPass_Redirected(benchmark::State& state) { PassOnScreen(state, false); }
BENCHMARK(BM_StrippingPass_Display)->Arg(10000);
BENCHMARK(BM_StrippingPass_Redirected)->Arg(10000);

// The pass drawn on the terminal display as the program has it: the frame of
// wanted cells, sent at about 30 frames a second; here the frames are only
// counted.
void BM_StrippingPass_Terminal(benchmark::State& state) {
  const auto lines = static_cast<unsigned long long>(state.range(0));
  const std::string list = bw::bench::MakeUploadList(lines);
  bw::bench::BufferFileSystem fileSystem;
  fileSystem.AddFile("C:\\BRNDL.CFG", "LIST.LST\r\n32\r\nB\r\n");
  fileSystem.AddFile("C:\\LIST.LST", list);
  CountingSink sink;
  std::size_t sent = 0;
  for (auto _ : state) {
    bw::platform::PacedTerminalDisplay display(25, 80, bw::platform::SteadyClock(),
                                               [&sent](const char*, std::size_t count) { sent += count; });
    bw::Console console(display, sink, true);
    bw::StatusScreen screen(console);
    bw::TextFiles files(fileSystem);
    benchmark::DoNotOptimize(bw::RunStrippingPass(files, screen));
  }
  state.counters["terminal_bytes_per_pass"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_StrippingPass_Terminal)->Arg(10000);

}  // namespace
