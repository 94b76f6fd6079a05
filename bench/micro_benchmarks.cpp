// Micro-benchmarks of the hot paths, over in-memory files: the line reading,
// the line writing and the whole pass with a view that shows nothing.

#include <benchmark/benchmark.h>

#include <string>

#include "buffer_file_system.h"
#include "fakes/silent_status_view.h"
#include "run/pass_sightings.h"
#include "run/status_view.h"
#include "run/stripping_pass.h"
#include "textfile/text_files.h"
#include "upload_list.h"

namespace {

// The number given at the open must be repeated in each later call on that file, down to the
// close.
constexpr int kList = 10;
constexpr int kOutput = 11;

void BM_ReadLine(benchmark::State& state) {
  const auto lines = static_cast<unsigned long long>(state.range(0));
  const std::string list = bw::bench::MakeUploadList(lines);
  bw::bench::BufferFileSystem fileSystem;
  // Stored under the full path because the lookup compares the whole canonical string; the bare
  // name opened below belongs to drive C and the root directory, which the fake reports as
  // current.
  fileSystem.AddFile("C:\\LIST.LST", list);
  std::string line;
  for (auto _ : state) {
    // A new TextFiles and a new open per iteration start the reading at byte 0 again.
    bw::TextFiles files(fileSystem);
    files.OpenForReading("LIST.LST", kList);
    while (!files.AtEnd(kList)) {
      files.ReadLine(kList, line);
      benchmark::DoNotOptimize(line.data());
    }
    files.Close(kList);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
// The argument arrives as state.range(0), so one iteration reads 10,000 lines.
BENCHMARK(BM_ReadLine)->Arg(10000);

void BM_WriteLine(benchmark::State& state) {
  const auto lines = static_cast<unsigned long long>(state.range(0));
  // The same seed as MakeUploadList's default, so these are the lines that BM_ReadLine reads.
  bw::bench::UploadListMaker maker(1993);
  std::vector<std::string> text(lines);
  std::size_t bytes = 0;
  for (auto& line : text) {
    maker.NextLine(line);
    // The 2 counts CR LF, as list.size() does in BM_ReadLine: a 40-byte line adds 42.
    bytes += line.size() + 2;
  }
  bw::bench::BufferFileSystem fileSystem;
  for (auto _ : state) {
    bw::TextFiles files(fileSystem);
    files.OpenForWriting("DIR.SAV", kOutput);
    for (const auto& line : text) files.WriteLine(kOutput, line);
    files.Close(kOutput);
  }
  benchmark::DoNotOptimize(fileSystem.BytesWritten());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteLine)->Arg(10000);

// The per-line decision and the copy: the whole pass over a list, silently.
void BM_StrippingPass(benchmark::State& state) {
  const auto lines = static_cast<unsigned long long>(state.range(0));
  const std::string list = bw::bench::MakeUploadList(lines);
  bw::bench::BufferFileSystem fileSystem;
  fileSystem.AddFile("C:\\BRNDL.CFG", "LIST.LST\r\n32\r\nB\r\n");
  fileSystem.AddFile("C:\\LIST.LST", list);
  bw::SilentStatusView view;
  for (auto _ : state) {
    bw::TextFiles files(fileSystem);
    bw::PassSightings sightings;
    // Naming StatusView keeps the template from deducing SilentStatusView, so the loop measured is
    // the one made for the general interface.
    benchmark::DoNotOptimize(bw::RunStrippingPass<bw::StatusView>(files, view, sightings));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_StrippingPass)->Arg(10000);

}  // namespace

// Defines main, so a program can hold it only once; screen_benchmarks.cpp registers its benchmarks
// without it.
BENCHMARK_MAIN();
