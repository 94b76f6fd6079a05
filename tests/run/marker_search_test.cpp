#include "run/marker_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace bw {
namespace {

const std::string kIndent(10, ' ');
constexpr SelectedMarkers kBoth{true, true};
constexpr SelectedMarkers kFilesOnly{true, false};
constexpr SelectedMarkers kUploadedOnly{false, true};

// The first selected marker from column 11 on, whole, in lines of every
// length the steps of sixteen meet: shorter than a step, a step exactly, a
// marker across a step's end, one in the last step that overlaps the one
// before.
TEST(FirstMarkerColumn, FindsTheFirstWholeSelectedMarkerFromColumn11) {
  struct Case {
    const char* what;
    std::string line;
    SelectedMarkers markers;
    int column;
  };
  const std::string at32 = std::string(31, ' ');
  const Case cases[] = {
      {"Uploaded by at 32", at32 + "Uploaded by: Ada Quill", kBoth, 32},
      {"Files at 32", at32 + "Files: 14 files", kBoth, 32},
      {"Files at 32, only Uploaded by selected", at32 + "Files: 14 files in it", kUploadedOnly, 0},
      {"Uploaded by at 32, only Files selected", at32 + "Uploaded by: Ada Quill", kFilesOnly, 0},
      {"the first of two", kIndent + "Files: 3 Uploaded by: Ada", kBoth, 11},
      {"the first selected of two", kIndent + "Files: 3 Uploaded by: Ada", kUploadedOnly, 20},
      {"at column 11", kIndent + "Uploaded by: " + std::string(20, 'x'), kBoth, 11},
      {"inside the indent is not looked at", "Files: 1 " + std::string(40, 'x'), kBoth, 0},
      {"starting at column 10", std::string(9, ' ') + "Files: " + std::string(30, 'x'), kBoth, 0},
      {"cut short by the line's end", std::string(34, ' ') + "Files:", kBoth, 0},
      {"whole at the very end", std::string(33, ' ') + "Files: ", kBoth, 34},
      {"Uploaded by whole at the very end", std::string(60, ' ') + "Uploaded by: ", kBoth, 61},
      {"small letters", at32 + "uploaded by: files: x", kBoth, 0},
      {"without the closing blank", at32 + "Files:14 Uploaded by:x", kBoth, 0},
      {"first letters that begin no marker", at32 + "Fuzzy Upload Files: 2", kBoth, 45},
      {"across the end of the first step", std::string(23, ' ') + "Uploaded by: somebody", kBoth, 24},
      {"in the overlapping last step", std::string(40, 'x') + "Files: 9", kBoth, 41},
      {"short line, byte by byte", kIndent + "Files: 1", kBoth, 11},
      {"nothing selected", at32 + "Files: 1 Uploaded by: x", SelectedMarkers{false, false}, 0},
      {"empty", "", kBoth, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FirstMarkerColumn(c.line, c.markers), c.column);
    EXPECT_EQ(FirstMarkerColumnPlain(c.line, c.markers), c.column);
  }
}

// The steps of sixteen give what the byte-by-byte rule gives, on lines made
// of the markers' pieces at random places.
TEST(FirstMarkerColumn, TheFastFormEqualsThePlainOne) {
  static const char* const kPieces[] = {"Files: ",    "Uploaded by: ", "F", "U", "Files:", "Uploaded by:", " ", "x",
                                        "          ", "uploaded by: "};
  std::mt19937 random(20);
  for (int round = 0; round < 200000; ++round) {
    std::string line;
    const int pieces = static_cast<int>(random() % 12);
    for (int i = 0; i < pieces; ++i) line += kPieces[random() % (sizeof kPieces / sizeof *kPieces)];
    const SelectedMarkers markers{random() % 4 != 0, random() % 4 != 1};
    ASSERT_EQ(FirstMarkerColumn(line, markers), FirstMarkerColumnPlain(line, markers))
        << "\"" << line << "\" files " << markers.files << " uploaded " << markers.uploaded;
  }
}

}  // namespace
}  // namespace bw
