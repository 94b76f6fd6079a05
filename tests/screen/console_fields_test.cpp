// The two field operations of each console against the general sequence of
// Console calls each stands for: whatever came before and whatever follows,
// they must leave the same cells, cursor and bells on the display, the same
// bytes in the same host writes on standard output, and fail (or not) with
// the same code.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_error.h"
#include "picture/cell_grid.h"
#include "screen/console.h"
#include "screen/console_end.h"
#include "screen/grid_console.h"
#include "screen/stream_console.h"
#include "support/screen_support.h"

namespace bw {
namespace {

using picture::CellPosition;
using testing::CursorOf;
using testing::GridRows;
using testing::OnGrid;
using testing::OnStream;

// The fields keep views of their texts.
const std::string kStatusBlanks(20, ' ');
const std::string kLineBlanks(80, ' ');

std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

// Where two sequences of host writes first differ, with the bytes about it,
// or empty when they are the same: a case may send half a megabyte.
std::string FirstDifference(const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
  for (std::size_t i = 0; i < got.size() || i < wanted.size(); ++i) {
    if (i == got.size() || i == wanted.size()) return "write " + std::to_string(i) + " is missing on one side";
    if (got[i] == wanted[i]) continue;
    std::size_t at = 0;
    while (at < got[i].size() && at < wanted[i].size() && got[i][at] == wanted[i][at]) ++at;
    const std::size_t from = at < 20 ? 0 : at - 20;
    return "write " + std::to_string(i) + " (" + std::to_string(got[i].size()) + " bytes, wanted " +
           std::to_string(wanted[i].size()) + ") differs at byte " + std::to_string(at) + ": \"" +
           got[i].substr(from, 60) + "\" wanted \"" + wanted[i].substr(from, 60) + "\"";
  }
  return "";
}

// What a case calls: the plain Console operations, and the two fields with
// the status screen's places unless a case names others.
class Side {
 public:
  virtual ~Side() = default;
  virtual Console& Plain() = 0;
  /// The same console as the end of a run holds it.
  virtual ConsoleEnd& End() = 0;
  /// The status field's 20 blanks and then `word` at (row, column); `word`
  /// outlives the call.
  virtual void Status(std::string_view word, int row = 6, int column = 10) = 0;
  /// The line field: 80 blanks on `lineRow`, the length at (numberRow,
  /// numberColumn), then the line.
  virtual void Line(float length, std::string_view line, int lineRow = 8, int numberRow = 6, int numberColumn = 43) = 0;
};

// One side on a console of type C: the field operations of C (`fused`) or
// the separate calls they stand for.
template <class C>
class SideOf final : public Side {
 public:
  SideOf(C& console, bool fused) : console_(console), fused_(fused) {}

  Console& Plain() override { return console_; }
  ConsoleEnd& End() override { return console_; }
  void Status(std::string_view word, int row, int column) override {
    if (fused_) {
      const typename C::StatusField field(kStatusBlanks, word);
      console_.PrintField(row, column, field);
      return;
    }
    console_.MoveCursor(row, column);
    console_.PrintText(kStatusBlanks, true);
    console_.MoveCursor(row, column);
    console_.PrintText(word, true);
  }
  void Line(float length, std::string_view line, int lineRow, int numberRow, int numberColumn) override {
    if (fused_) {
      static const typename C::LineBlanks blanks(kLineBlanks);
      console_.PrintLineField(lineRow, blanks, numberRow, numberColumn, length, line);
      return;
    }
    console_.MoveCursor(lineRow, 1);
    console_.PrintText(kLineBlanks, false);
    console_.MoveCursor(numberRow, numberColumn);
    console_.PrintNumber(length);
    console_.MoveCursor(lineRow, 1);
    console_.PrintText(line, false);
  }

 private:
  C& console_;
  bool fused_;
};

// The code of the RunError that `calls` raised, or 0.
int Outcome(const std::function<void(Side&)>& calls, Side& side) {
  try {
    calls(side);
  } catch (const RunError& error) {
    return CodeNumber(error.code);
  }
  return 0;
}

struct Case {
  std::string name;
  std::function<void(Side&)> calls;
};

// The line, the length shown for it, and the status field behind it, as the
// pass shows each line.
void PassLine(Side& s, std::string_view line) {
  s.Line(static_cast<float>(line.size()), line);
  s.Status("Checking");
}

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"a shorter count leaves the tail of the longer",
       [](Side& s) {
         s.Line(123456, "x");
         s.Line(7, "x");
       }},
      {"a longer count covers the shorter",
       [](Side& s) {
         s.Line(7, "x");
         s.Line(123456, "x");
       }},
      {"a count with more digits than the last",
       [](Side& s) {
         s.Line(100, std::string(99, 'a') + "\x01");
         s.Line(5, "ABCDE");
         s.Line(10, "0123456789");
       }},
      {"a shorter line",
       [](Side& s) {
         s.Line(1, Letters(80));
         s.Line(1, "short");
       }},
      {"a text over part of a field, then the field again",
       [](Side& s) {
         s.Status("Reading");
         s.Plain().MoveCursor(6, 15);
         s.Plain().PrintText("XYZ", false);
         s.Status("Type 1");
       }},
      {"a field over a text, then a text over the field",
       [](Side& s) {
         s.Plain().MoveCursor(6, 12);
         s.Plain().PrintText("XYZ", false);
         s.Status("Checking");
         s.Plain().MoveCursor(6, 12);
         s.Plain().PrintText("Q", false);
       }},
      {"two fields on one row, at columns 10 and 40",
       [](Side& s) {
         s.Status("Reading", 6, 10);
         s.Status("Writing", 6, 40);
         s.Status("Type 2", 6, 10);
       }},
      {"fields that just fit on their row, and ones that do not",
       [](Side& s) {
         s.Status("Reading", 3, 61);
         s.Status("Reading", 10, 62);
         s.Status("Reading", 12, 80);
       }},
      {"fields on the last rows",
       [](Side& s) {
         s.Status("Reading", 23, 10);
         s.Status("Type 1", 24, 10);
         s.Status("Type 2", 25, 10);
       }},
      {"a field whose text is longer than its blanks", [](Side& s) { s.Status("a text longer than twenty"); }},
      {"a field with a control byte", [](Side& s) { s.Status("Re\tad\aing"); }},
      {"a text on the line's row, then the line field",
       [](Side& s) {
         s.Plain().MoveCursor(8, 70);
         s.Plain().PrintText("tail", false);
         s.Line(5, "short");
       }},
      {"the line field, then a text inside it",
       [](Side& s) {
         s.Line(60, Letters(60));
         s.Plain().MoveCursor(8, 30);
         s.Plain().PrintText("inside", false);
         s.Line(5, "short");
       }},
      {"a line that runs on to the next rows, then a shorter one",
       [](Side& s) {
         s.Line(230, Letters(230));
         s.Line(100, Letters(100));
         s.Line(5, "short");
       }},
      {"a line that fills its two rows exactly", [](Side& s) { s.Line(160, Letters(160)); }},
      {"a text on a row the line runs on to, then the line",
       [](Side& s) {
         s.Plain().MoveCursor(9, 10);
         s.Plain().PrintText("abc", false);
         s.Line(120, Letters(120));
         s.Plain().MoveCursor(10, 2);
         s.Plain().PrintText("def", false);
       }},
      {"a count over the line field's number",
       [](Side& s) {
         s.Line(123456, "x");
         s.Plain().MoveCursor(6, 45);
         s.Plain().PrintNumber(9);
       }},
      {"a print over the first cell of a count",
       [](Side& s) {
         s.Line(123456, "x");
         s.Plain().MoveCursor(6, 43);
         s.Plain().PrintText("Z", false);
         s.Line(7, "y");
       }},
      {"lines that do not fit behind their length, last",
       [](Side& s) {
         s.Line(77, Letters(77));
         s.Line(80, Letters(80));
       }},
      {"a length that is not the line's, from the table and past it",
       [](Side& s) {
         s.Line(7, "abc");
         s.Line(1023, "abc");
         s.Line(1024, "abc");
         s.Line(2.5f, "abc");
         s.Line(-3, "abc");
         s.Line(-0.0f, "abc");
       }},
      {"the line on the length's row, short of it and over it",
       [](Side& s) {
         s.Line(5, "abcde", 6, 6, 43);
         s.Line(50, Letters(50), 6, 6, 43);
       }},
      {"the line on row 25 and the length on row 1", [](Side& s) { s.Line(5, "abcde", 25, 1, 20); }},
      {"a length that just fits before the row's end, and one that does not",
       [](Side& s) {
         s.Line(76, Letters(76), 8, 6, 77);
         s.Line(76, Letters(76), 8, 6, 78);
         s.Line(1500, Letters(5), 8, 6, 76);
       }},
      {"a length placed outside the screen", [](Side& s) { s.Line(5, "abcde", 8, 6, 0); }},
      {"a line placed outside the screen", [](Side& s) { s.Line(5, "abcde", 26, 6, 43); }},
      {"a field placed outside the screen", [](Side& s) { s.Status("Reading", 6, 81); }},
      {"3,000 lines of 76 bytes",
       [](Side& s) {
         const std::string line = Letters(76);
         for (int i = 0; i < 3000; ++i) PassLine(s, line);
       }},
      {"a line of a form feed, then the fields again",
       [](Side& s) {
         s.Line(5, "ab\fcd");
         s.Status("Reading");
         s.Line(3, "xyz");
       }},
  };
  // Lengths at the edges of what fits behind the length, of the table of
  // numbers, and of a buffer: each line followed by the status field, as in
  // the pass.
  for (const std::vector<std::size_t>& lengths : std::vector<std::vector<std::size_t>>{
           {56}, {75}, {76}, {77}, {1023}, {1024}, {1025}, {1500, 2500}, {2500, 1500}, {0, 80, 81, 0}}) {
    std::string name = "lines of";
    for (const std::size_t length : lengths) name += " " + std::to_string(length);
    cases.push_back({name, [lengths](Side& s) {
                       for (const std::size_t length : lengths) PassLine(s, Letters(length));
                     }});
  }
  // A longer line before, a shorter after: wherever the line's end falls
  // (within a row, at a row's end, or low enough that a further row scrolls).
  for (const std::size_t length : {81, 100, 159, 160, 161, 240, 319, 320, 321, 1359, 1360, 1361}) {
    cases.push_back({"a line of " + std::to_string(length) + " between a longer and a shorter", [length](Side& s) {
                       const std::string longer = Letters(length + 35);
                       s.Line(static_cast<float>(longer.size()), longer);
                       s.Line(static_cast<float>(length), std::string(length, '='));
                       s.Line(5, "short");
                     }});
  }
  // Tabs that keep the line on its row and ones that take it past, after a
  // plain line as every line but the first finds the row.
  for (const std::string& line :
       {std::string("\tx"), std::string("ab\tcd\t\tef"), std::string("abcdefgh\tij"), std::string(10, '\t'),
        Letters(79) + "\t", Letters(80) + "\t", std::string(11, '\t'), Letters(75) + "\tx", std::string("a\tb\a")}) {
    for (const bool thenShort : {false, true}) {
      cases.push_back({"a line with tabs of " + std::to_string(line.size()) + (thenShort ? ", then a short one" : ""),
                       [line, thenShort](Side& s) {
                         s.Line(60, Letters(60));
                         s.Line(static_cast<float>(line.size()), line);
                         if (thenShort) s.Line(5, "short");
                       }});
    }
  }
  // A run of fields, then something else that acts on the screen.
  const std::vector<std::pair<const char*, std::function<void(Side&)>>> thens = {
      {"a print with a control byte", [](Side& s) { s.Plain().PrintText("a\tb", false); }},
      {"a bell", [](Side& s) { s.Plain().PrintText("\a", false); }},
      {"a print that wraps",
       [](Side& s) {
         s.Plain().MoveCursor(8, 75);
         s.Plain().PrintText(Letters(10), false);
       }},
      {"a line end that scrolls",
       [](Side& s) {
         s.Plain().MoveCursor(24, 1);
         s.Plain().PrintText("x", true);
       }},
      {"a line long enough to scroll", [](Side& s) { s.Line(1400, Letters(1400)); }},
      {"a line with a control byte", [](Side& s) { s.Line(3, "a\tb"); }},
      {"a form feed", [](Side& s) { s.Plain().PrintText("x\fy", false); }},
      {"clearing the screen", [](Side& s) { s.Plain().ClearScreen(); }},
      {"the bypass of a report", [](Side& s) { s.End().PrepareForBypass(); }},
      {"the end", [](Side& s) { s.End().EndConsole(); }},
  };
  for (const auto& then : thens) {
    cases.push_back({std::string("fields, then ") + then.first, [act = then.second](Side& s) {
                       s.Plain().MoveCursor(2, 1);
                       s.Plain().PrintText("frame", true);
                       s.Status("Reading");
                       s.Line(123456, "the first line, the longer one");
                       s.Status("Type 1");
                       s.Line(7, "the second");
                       s.Plain().MoveCursor(6, 67);
                       s.Plain().PrintNumber(42);
                       act(s);
                     }});
  }
  return cases;
}

TEST(ConsoleFields, OnTheDisplayTheCellsOfTheSeparateCalls) {
  // The fields go over cells the program drew, and over cells it never drew
  // (what the terminal showed before it), which they must make known. The
  // grids are compared rather than what the displays show: the field
  // operations present a frame when one is due, the separate calls do not,
  // and a scroll over cells the program never drew leaves on show whatever
  // was presented there last.
  for (const bool drawnFirst : {true, false}) {
    for (const Case& c : Cases()) {
      SCOPED_TRACE(c.name + (drawnFirst ? ", over drawn cells" : ", over the terminal's own"));
      OnGrid fusedGrid;
      OnGrid stepsGrid;
      for (OnGrid* grid : {&fusedGrid, &stepsGrid}) {
        if (drawnFirst) grid->console.ClearScreen();
        for (int row = 1; row <= picture::CellGrid::kRows; ++row) {
          const std::string junk = Letters(80).substr(static_cast<std::size_t>(row % 7));
          if (drawnFirst) {
            grid->console.MoveCursor(row, 1);
            grid->console.PrintText(junk, false);
          } else {
            grid->display.SetRow(row, junk);
          }
        }
        grid->console.MoveCursor(1, 1);
      }
      SideOf<GridConsole> fused(fusedGrid.console, true);
      SideOf<GridConsole> steps(stepsGrid.console, false);
      EXPECT_EQ(Outcome(c.calls, fused), Outcome(c.calls, steps));
      EXPECT_EQ(CursorOf(fusedGrid.console), CursorOf(stepsGrid.console));
      EXPECT_EQ(fusedGrid.display.Bells(), stepsGrid.display.Bells());
      EXPECT_EQ(GridRows(fusedGrid.console), GridRows(stepsGrid.console));
    }
  }
}

TEST(ConsoleFields, OnStandardOutputTheBytesAndWritesOfTheSeparateCalls) {
  for (const Case& c : Cases()) {
    // From output columns about the fit rule's edges for the status field's
    // 20 blanks and the line field's 80, through buffers that lend room for
    // a field, for a few, or for thousands. A last print shows the output
    // column the case left: an empty text gets a line end first only past
    // column 81, ten bytes past column 71 (each on a run of its own, as the
    // line end one would put makes the other's needless).
    for (const std::size_t lead : {0, 1, 30, 59, 60, 61, 65, 79, 80, 120}) {
      for (const std::size_t capacity : {std::size_t{64}, std::size_t{100}, std::size_t{150}, std::size_t{65536}}) {
        for (const std::string_view probe : {"", "0123456789"}) {
          SCOPED_TRACE(c.name + ", from output column " + std::to_string(lead + 1) + ", buffer " +
                       std::to_string(capacity) + ", then \"" + std::string(probe) + "\"");
          OnStream fusedStream(capacity);
          OnStream stepsStream(capacity);
          const std::string before(lead, 'x');
          fusedStream.console.PrintText(before, false);
          stepsStream.console.PrintText(before, false);
          SideOf<StreamConsole> fused(fusedStream.console, true);
          SideOf<StreamConsole> steps(stepsStream.console, false);
          EXPECT_EQ(Outcome(c.calls, fused), Outcome(c.calls, steps));
          EXPECT_EQ(CursorOf(fusedStream.console), CursorOf(stepsStream.console));
          fusedStream.console.PrintText(probe, false);
          stepsStream.console.PrintText(probe, false);
          fusedStream.sink.Flush();
          stepsStream.sink.Flush();
          EXPECT_EQ(FirstDifference(fusedStream.writes, stepsStream.writes), "");
        }
      }
    }
  }
}

}  // namespace
}  // namespace bw
