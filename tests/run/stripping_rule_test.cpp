#include "run/stripping_rule.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace bw {
namespace {

// A marker counts only whole, its closing blank too, and only where the line
// still holds all of it: what the pass's test at the column, the search for
// a marker elsewhere and the short lines' look all rest on.
TEST(MarkerAt, TheWholeMarkerAtTheOffsetBeforeTheLineEnds) {
  struct Case {
    const char* what;
    std::string line;
    std::size_t start;
    std::string_view marker;
    bool found;
  };
  const Case cases[] = {
      {"at the start", "Files: 14", 0, kFilesMarker, true},
      {"whole at the very end", "xFiles: ", 1, kFilesMarker, true},
      {"cut short by the line's end", "xFiles:", 1, kFilesMarker, false},
      {"another byte for the closing blank", "xFiles:x", 1, kFilesMarker, false},
      {"a small first letter", "xfiles: 14", 1, kFilesMarker, false},
      {"one offset late", "Files: 14", 1, kFilesMarker, false},
      {"the offset at the line's end", "Files: ", 7, kFilesMarker, false},
      {"the offset past the line's end", "Files: ", 40, kFilesMarker, false},
      {"the longer marker whole at the end", std::string(27, ' ') + "Uploaded by: ", 27, kUploadedMarker, true},
      {"the longer marker one byte short", std::string(27, ' ') + "Uploaded by:", 27, kUploadedMarker, false},
      {"the other marker", "Uploaded by: Ada", 0, kFilesMarker, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MarkerAt(c.line, c.start, c.marker), c.found);
  }
}

}  // namespace
}  // namespace bw
