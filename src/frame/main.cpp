#include <cstdio>
#include <string_view>

#include "frame/program.h"
#include "platform/file_system.h"
#include "run/status_view.h"
#include "textfile/text_files.h"

int main() {
  // There is no operating-system version to check on this host.
  auto fileSystem = bw::platform::MakeHostFileSystem();
  bw::TextFiles files(*fileSystem);
  bw::SilentStatusView view;
  return bw::RunProgram(files, view, [](std::string_view report) {
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
  });
}
