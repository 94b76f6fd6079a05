#include "frame/program.h"

#include <optional>

#include "frame/fatal_report.h"
#include "frame/run_error.h"
#include "run/stripping_pass.h"
#include "textfile/text_files.h"

namespace bw {

int RunProgram(TextFiles& files, StatusView& view, const std::function<void(std::string_view)>& writeReport) {
  int errorCode = 0;
  std::optional<Location> firstLocation;
  try {
    RunStrippingPass(files, view);
  } catch (const RunError& error) {
    errorCode = error.code;
    firstLocation = error.location;
    writeReport(FatalReport(error));
  }
  // A failure while closing is reported like any other, and the closing goes
  // on with the files still open; a file whose closing failed counts as closed.
  for (;;) {
    try {
      files.CloseAll();
      break;
    } catch (const RunError& error) {
      errorCode = error.code;
      if (!firstLocation) firstLocation = error.location;
      writeReport(FatalReport(RunError{error.code, *firstLocation}));
    }
  }
  return errorCode;
}

}  // namespace bw
