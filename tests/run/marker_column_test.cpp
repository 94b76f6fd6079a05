#include "run/marker_column.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/run_error_code.h"

namespace bw {
namespace {

using testing::RunErrorCode;

// RoundedColumn rounds the same way and gives nothing where ColumnFromMarker
// raises, so that what only looks at the column never fails a run.
TEST(ColumnFromMarker, RoundsHalvesToEvenAndRaisesOverflowOutsideSixteenBits) {
  struct Case {
    float markerColumn;
    int column;  // expected column, or -1 when Overflow is expected
  };
  const Case cases[] = {
      {32.0f, 32},       {32.4f, 32},       {32.5f, 32},    {33.5f, 34},    {10.5f, 10},         {11.5f, 12},
      {2.5f, 2},         {3.5f, 4},         {0.5f, 0},      {0.4f, 0},      {-0.5f, 0},          {-1.5f, -2},
      {32767.0f, 32767}, {32767.4f, 32767}, {32767.5f, -1}, {32768.0f, -1}, {-32768.0f, -32768}, {-32768.5f, -32768},
      {-32769.0f, -1},   {40000.0f, -1},    {1e38f, -1},    {-1e38f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markerColumn);
    if (c.column == -1) {
      EXPECT_EQ(RunErrorCode([&] { ColumnFromMarker(c.markerColumn); }), 6);
      EXPECT_EQ(RoundedColumn(c.markerColumn), std::nullopt);
    } else {
      EXPECT_EQ(ColumnFromMarker(c.markerColumn), c.column);
      EXPECT_EQ(RoundedColumn(c.markerColumn), c.column);
    }
  }
}

TEST(TakePiece, TakesFromTheColumnUpToTheLineEnd) {
  const std::string line = "abcdefghij";
  struct Case {
    int column;
    std::size_t length;
    std::string piece;
  };
  const Case cases[] = {
      {1, 3, "abc"}, {8, 7, "hij"}, {10, 7, "j"}, {11, 7, ""}, {32767, 13, ""}, {3, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(TakePiece(line, c.column, c.length), c.piece);
  }
}

TEST(TakePiece, ColumnBelowOneIsAnIllegalFunctionCall) {
  for (int column : {0, -1, -32768}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(RunErrorCode([&] { TakePiece("          Files: x", column, 7); }), 5);
  }
  // Even an empty line: the column is checked before the line's length.
  EXPECT_EQ(RunErrorCode([] { TakePiece("", 0, 7); }), 5);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// A column as a person wrote it: no exponent where none is needed.
TEST(ColumnText, TheFewestDigitsThatReadBack) {
  struct Case {
    float markerColumn;
    const char* text;
  };
  const Case cases[] = {{32.0f, "32"},         {40.0f, "40"}, {40000.0f, "40000"}, {10.5f, "10.5"},  {0.4f, "0.4"},
                        {32767.5f, "32767.5"}, {0.0f, "0"},   {-3.0f, "-3"},       {1e10f, "1e+10"}, {1e38f, "1e+38"}};
  for (const Case& c : cases) EXPECT_EQ(ColumnText(c.markerColumn), c.text) << c.markerColumn;
}

}  // namespace
}  // namespace bw
