// The pass as brindlewheat runs it, on a view that shows nothing: the list
// read and tested and DIR.SAV written, and no screen at all. Run like
// brindlewheat, in a directory that holds BRNDL.CFG:
//
//   pass_without_screen
//
// bench/compare runs it beside the floor: what it costs above the floor is
// the work of the files and the marker tests, and what brindlewheat costs
// above it is the work of the screen.

#include <cstdio>

#include "core/run_error.h"
#include "fakes/silent_status_view.h"
#include "files/file_system.h"
#include "run/pass_sightings.h"
#include "run/stripping_pass.h"
#include "textfile/text_files.h"

namespace {

// A function of its own, as in the program: the compiler takes main, run
// once, for code to keep small, and would inline less of the loop into it.
[[gnu::noinline]] void RunPass(bw::TextFiles& files) {
  // The view's class is final and its calls do nothing, so the loop made for
  // it has none of them left.
  bw::SilentStatusView view;
  bw::PassSightings sightings;
  bw::RunStrippingPass(files, view, sightings);
}

}  // namespace

int main() {
  auto fileSystem = bw::platform::MakeHostFileSystem();
  bw::TextFiles files(*fileSystem);
  try {
    RunPass(files);
  } catch (const bw::RunError& error) {
    std::fprintf(stderr, "pass_without_screen: the pass ended with run error %d\n", static_cast<int>(error.code));
    files.CloseAll();
    return 1;
  }
  return 0;
}
