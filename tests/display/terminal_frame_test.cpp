/*
 * Pins down the exact bytes a TerminalFrame sends for a series of cell operations. Writes, clears,
 * scrolls and bells only change the frame's wanted state; a render then yields the escape
 * sequences that take the terminal from what it last showed to that state. Most tests first render
 * a known starting state, throw those bytes away or check them, then compare the next render with
 * a literal string. The order of calls matters, because cursor moves depend on where the preceding
 * frame left the cursor. The last test swaps literals for a model of the cells and a simulated
 * terminal that is fed each frame.
 */
#include "display/terminal_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "display/cp437.h"
#include "support/vt_screen.h"

namespace bw::platform {
namespace {

// Escape sequences written out readably for failure messages.
std::string Visible(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\033') {
      text += "\\e";
    } else if (c == '\a') {
      text += "\\a";
    } else {
      text += c;
    }
  }
  return text;
}

// Each call takes one frame into a fresh string, so the result holds that frame's bytes alone.
// Rendering also settles the frame, which is why some tests call this just to discard the setup
// output.
std::string RenderOf(TerminalFrame& frame) {
  std::string out;
  frame.Render(out);
  return out;
}

// Rows and columns count from 1. The size is passed explicitly, so text with zero bytes in it
// arrives whole.
void Write(TerminalFrame& frame, int row, int column, const std::string& text) {
  frame.WriteCells(row, column, text.data(), text.size());
}

// A frame whose terminal has been cleared and whose cursor stands at the top
// left, with the cursor hidden: the state after a status screen's first frame.
TerminalFrame ClearedFrame() {
  TerminalFrame frame(25, 80);
  frame.HideCursor();
  frame.ClearRows(1, 25);
  const std::string first = RenderOf(frame);
  // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be used
  // in a function that returns a frame.
  EXPECT_EQ(first, "\033[?25l\033[H\033[2J");
  return frame;
}

TEST(TerminalFrame, FirstFrameHidesTheCursorErasesAndDrawsOnlyWhatIsNotBlank) {
  TerminalFrame frame(25, 80);
  frame.HideCursor();
  frame.ClearRows(1, 25);
  Write(frame, 3, 30, "Brindlewheat v1.0");
  Write(frame, 4, 20, "credit");
  Write(frame, 6, 2, "Action: ");
  Write(frame, 6, 30, "Line Length: ");
  // "Action:" fills columns 2 to 8 and leaves the cursor at column 9, so the label at column 30 is
  // reached by a step of 30 - 9 = 21.
  EXPECT_EQ(Visible(RenderOf(frame)),
            Visible("\033[?25l\033[H\033[2J\033[3;30HBrindlewheat v1.0\033[4;20Hcredit\033[6;2HAction:"
                    "\033[21CLine Length:"))
      << "the labels' trailing blanks are on the erased terminal already";
}

TEST(TerminalFrame, SendsNothingWhenNothingChanged) {
  TerminalFrame frame = ClearedFrame();
  Write(frame, 6, 10, "Reading");
  EXPECT_EQ(RenderOf(frame), "\033[6;10HReading");
  EXPECT_FALSE(frame.Pending());
  EXPECT_EQ(RenderOf(frame), "") << "an unchanged frame";
  Write(frame, 6, 10, "Reading");
  frame.ClearRows(20, 25);
  EXPECT_FALSE(frame.Pending()) << "the same bytes again";
  EXPECT_EQ(RenderOf(frame), "");
  // The two writes cancel out only if cells are compared at the render with what the terminal
  // shows, not marked as changed at each write.
  Write(frame, 6, 10, "Writing");
  Write(frame, 6, 10, "Reading");
  EXPECT_EQ(RenderOf(frame), "") << "changed and changed back before the frame";
}

// The steps run after the common setup has been rendered, so the expected string covers just the
// one frame they cause.
struct StepCase {
  const char* name;
  std::function<void(TerminalFrame&)> steps;
  std::string expected;
};

// Each case starts from a cleared terminal with "Reading" on row 6 at column
// 10 and "abcdefghij" on row 8, and the cursor just after "abcdefghij".
TEST(TerminalFrame, SendsOnlyTheChangedCellsWithTheShortestMoves) {
  // The cursor starts at row 8, column 11, which gives the distances below: column 20 is 9 to the
  // right, column 3 is 8 to the left. Moves compete by length: between X and Y, one unchanged "b"
  // costs a byte while a step right costs three, but eight unchanged letters cost more than the
  // four bytes of a counted step.
  const StepCase cases[] = {
      {"a field's changed letters only", [](TerminalFrame& f) { Write(f, 6, 10, "Writing"); }, "\033[6;10HWrit"},
      {"an unchanged cell between two changes is written again", [](TerminalFrame& f) { Write(f, 8, 1, "XbYdefghij"); },
       "\033[8HXbY"},
      {"a long unchanged gap is stepped over", [](TerminalFrame& f) { Write(f, 8, 1, "XbcdefghiY"); },
       "\033[8HX\033[8CY"},
      {"a step right on the same row", [](TerminalFrame& f) { Write(f, 8, 20, "Z"); }, "\033[9CZ"},
      {"a step left on the same row", [](TerminalFrame& f) { Write(f, 8, 3, "Z"); }, "\033[8DZ"},
      {"a step down in the same column", [](TerminalFrame& f) { Write(f, 10, 11, "Z"); }, "\033[2BZ"},
      {"a step up in the same column", [](TerminalFrame& f) { Write(f, 7, 11, "Z"); }, "\033[AZ"},
      {"a position elsewhere", [](TerminalFrame& f) { Write(f, 15, 40, "Z"); }, "\033[15;40HZ"},
      {"writing over the cursor's cell", [](TerminalFrame& f) { Write(f, 8, 11, "Z"); }, "Z"},
      {"blanks to the end of a row are erased", [](TerminalFrame& f) { Write(f, 8, 1, std::string(80, ' ')); },
       "\033[8H\033[K"},
      {"a blank tail after kept text is erased", [](TerminalFrame& f) { Write(f, 8, 4, std::string(77, ' ')); },
       "\033[7D\033[K"},
      {"one blank is cheaper written than erased", [](TerminalFrame& f) { Write(f, 8, 10, " "); }, "\033[D "},
      {"the last column leaves the cursor unknown",
       [](TerminalFrame& f) {
         // Column 80 is 69 to the right of column 11. A terminal may hold back its wrap after the
         // last column, so the next move must name its place in full rather than count from the
         // cursor.
         Write(f, 8, 80, "E");
         Write(f, 9, 1, "F");
       },
       "\033[69CE\033[9HF"},
      {"bytes shown as the PC shows them",
       [](TerminalFrame& f) { Write(f, 8, 11, std::string("\x00\x01\x1a\x7f\xdb\xff", 6)); }, " ☺→⌂█\xC2\xA0"},
  };
  for (const StepCase& c : cases) {
    TerminalFrame frame = ClearedFrame();
    Write(frame, 6, 10, "Reading");
    Write(frame, 8, 1, "abcdefghij");
    // Without this render the setup text would be part of the frame compared below.
    RenderOf(frame);
    c.steps(frame);
    EXPECT_EQ(Visible(RenderOf(frame)), Visible(c.expected)) << c.name;
  }
}

TEST(TerminalFrame, CellsNeverSetAreNeverSent) {
  // The terminal's content is not known at start; writing one cell must not
  // paint over the rest of it.
  TerminalFrame frame(25, 80);
  Write(frame, 12, 7, "x");
  EXPECT_EQ(RenderOf(frame), "\033[12;7Hx");
  // Row 3 was not set before, so its blanks must be sent as an erase, unlike a clear of rows
  // already known to be blank.
  frame.ClearRows(3, 3);
  EXPECT_EQ(RenderOf(frame), "\033[3H\033[K");
}

TEST(TerminalFrame, ScrollsTheTerminalWithARegionResetInTheSameFrame) {
  TerminalFrame frame = ClearedFrame();
  for (int row = 1; row <= 24; ++row) Write(frame, row, 1, "row " + std::to_string(row) + " of the region");
  Write(frame, 25, 1, "row 25 stays");
  RenderOf(frame);
  frame.ScrollUp(1, 24);
  Write(frame, 24, 1, "new");
  // Setting or resetting the scroll region moves the terminal's cursor to the top left. The line
  // feed therefore needs a move to row 24 first, and the new text needs that move again after the
  // reset.
  EXPECT_EQ(Visible(RenderOf(frame)), Visible("\033[1;24r\033[24H\033D\033[r\033[24Hnew"));
  frame.ScrollUp(1, 24);
  frame.ScrollUp(1, 24);
  frame.ScrollUp(1, 24);
  // Three scrolls of the same region share one region setup and one reset.
  EXPECT_EQ(Visible(RenderOf(frame)), Visible("\033[1;24r\033[24H\033D\033D\033D\033[r"));
}

TEST(TerminalFrame, ScrollingABlankRegionSendsNothing) {
  TerminalFrame frame = ClearedFrame();
  Write(frame, 25, 1, "bottom");
  RenderOf(frame);
  frame.ScrollUp(1, 24);
  frame.ScrollUp(1, 24);
  EXPECT_EQ(RenderOf(frame), "") << "drawing nothing is shorter than scrolling blanks";
}

TEST(TerminalFrame, HidesTheCursorFirstAndShowsItLastAtItsPlace) {
  TerminalFrame frame(25, 80);
  frame.HideCursor();
  Write(frame, 15, 1, " 0  lines read and  0  lines deleted.");
  const std::string first = RenderOf(frame);
  // A reverse search limited to position 0 can match only at the start, so this checks that the
  // hide sequence is a prefix.
  EXPECT_EQ(first.rfind("\033[?25l", 0), 0u) << Visible(first);
  frame.ShowCursor({16, 1});
  EXPECT_EQ(Visible(RenderOf(frame)), Visible("\033[16H\033[?25h"));
  EXPECT_EQ(RenderOf(frame), "");

  TerminalFrame full(25, 80);
  full.HideCursor();
  Write(full, 24, 1, std::string(80, 'x'));
  EXPECT_EQ(Visible(RenderOf(full)), Visible("\033[?25l\033[24H" + std::string(80, 'x')));
  // Column 81 is one past a full row of 80; the place sent is held to column 80.
  full.ShowCursor({24, 81});
  EXPECT_EQ(Visible(RenderOf(full)), Visible("\033[24;80H\033[?25h"))
      << "a full row's cursor is shown in its last column, placed in full after the terminal's wrap";
}

TEST(TerminalFrame, AfterDetachOnlyTheCursorAndTheBellAreSent) {
  TerminalFrame frame = ClearedFrame();
  Write(frame, 6, 10, "Reading");
  // Detaching keeps the cells already pending, so "Reading" still goes out, while the "Writing"
  // set afterwards is dropped.
  frame.Detach({7, 1});
  Write(frame, 6, 10, "Writing");
  EXPECT_EQ(Visible(RenderOf(frame)), Visible("\033[6;10HReading\033[7H"))
      << "the pending cells, then the cursor where the report goes";
  Write(frame, 1, 1, "late");
  frame.ClearRows(1, 25);
  frame.ScrollUp(1, 24);
  EXPECT_FALSE(frame.Pending());
  EXPECT_EQ(RenderOf(frame), "");
  frame.Bell();
  frame.ShowCursor({9, 1});
  EXPECT_EQ(Visible(RenderOf(frame)), Visible("\a\033[9H\033[?25h"))
      << "the report moved the terminal's cursor, so the place is given in full";
}

TEST(TerminalFrame, RingsOnceForTheBellsOfOneFrame) {
  TerminalFrame frame = ClearedFrame();
  frame.Bell();
  frame.Bell();
  // A bell alone makes a frame pending, though no cell has changed.
  EXPECT_TRUE(frame.Pending());
  EXPECT_EQ(RenderOf(frame), "\a");
  EXPECT_EQ(RenderOf(frame), "");
}

// The status screen redrawn in full 1000 times while one count goes up: what
// is sent must follow the cells that change, not the cells written.
TEST(TerminalFrame, BytesSentFollowTheChangesNotTheWrites) {
  TerminalFrame frame = ClearedFrame();
  std::vector<std::string> rows(25);
  for (int r = 0; r < 25; ++r) rows[r] = std::string(80, static_cast<char>('A' + r));
  std::size_t total = 0;
  std::size_t changedCells = 0;
  std::string previous;
  for (int i = 0; i < 1000; ++i) {
    const std::string count = " " + std::to_string(i) + " ";
    // The count starts at column 43 and replaces as many letters as it is long, so the row stays
    // 80 cells wide as the number gains digits.
    rows[5].replace(42, count.size(), count);
    for (int r = 0; r < 25; ++r) Write(frame, r + 1, 1, rows[r]);
    const std::string out = RenderOf(frame);
    // Frame 0 paints the whole screen and is left out, so the totals cover 999 frames.
    if (i > 0) {
      std::size_t changed = 0;
      // A cell past the end of the previous count held a letter and counts as changed. From " 9 "
      // to " 10 " that gives three: 9 to 1, blank to 0, and the letter to a blank.
      for (std::size_t k = 0; k < count.size(); ++k) changed += k >= previous.size() || previous[k] != count[k];
      // A move of at most 8 bytes, then the changed cells and the few
      // unchanged ones between them.
      EXPECT_LE(out.size(), 8 + count.size()) << "frame " << i << ": " << Visible(out);
      total += out.size();
      changedCells += changed;
    }
    previous = count;
  }
  std::printf(
      "1000 full redraws with one count changing: %zu bytes after the first frame, %.2f bytes a frame, %zu cells "
      "changed\n",
      total, total / 999.0, changedCells);
  // Each redraw writes 25 x 80 = 2000 cells, yet the average must stay below 10 bytes a frame.
  EXPECT_LT(total, 999u * 10);
}

// Replays random operations, the terminal's own content kept where the
// program sets nothing, and checks after every frame that a terminal fed the
// bytes shows exactly the cells wanted, and that no raw control byte was sent.
TEST(TerminalFrame, ATerminalFedTheFramesShowsExactlyTheCells) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // The seed fixes the sequence of operations, so the seed and step in a failure message are
    // enough to find it again.
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int rows = seed % 3 == 0 ? 25 : pick(2, 30);
    const int columns = seed % 3 == 0 ? 80 : pick(1, 100);
    const std::string before = "¤";
    // Each cell is a string because one glyph may take several bytes in UTF-8.
    std::vector<std::string> model(static_cast<std::size_t>(rows * columns), before);
    auto cell = [&](int r, int c) -> std::string& {
      return model[static_cast<std::size_t>((r - 1) * columns + c - 1)];
    };
    testing::VtScreen screen(rows, columns, before);
    TerminalFrame frame(rows, columns);
    frame.HideCursor();
    for (int step = 0; step < 400; ++step) {
      const int kind = pick(0, 99);
      // Only 16 in 100 steps render, so several operations usually pile up in one frame and must
      // combine correctly.
      if (kind < 55) {
        const int row = pick(1, rows);
        const int column = pick(1, columns);
        // The size runs from zero to the room left in the row, so empty writes and writes into the
        // last column both occur.
        const int size = pick(0, columns - column + 1);
        std::string text;
        for (int k = 0; k < size; ++k) {
          const int sort = pick(0, 9);
          // Few distinct letters and many blanks make new text often match what is already there,
          // which exercises the gap and erase choices; the rest may be any byte, control codes
          // included.
          text += static_cast<char>(sort < 6 ? pick('a', 'e') : sort < 8 ? ' ' : pick(0, 255));
        }
        Write(frame, row, column, text);
        for (int k = 0; k < size; ++k)
          cell(row, column + k) = std::string(Cp437Glyph(static_cast<unsigned char>(text[k])));
      } else if (kind < 65) {
        // Some runs never clear the whole screen, so that what the terminal
        // showed before stays about between the program's cells.
        const bool whole = seed % 4 != 1 && pick(0, 2) == 0;
        const int first = whole ? 1 : pick(1, rows);
        const int last = whole ? rows : pick(first, rows);
        frame.ClearRows(first, last);
        for (int r = first; r <= last; ++r) {
          for (int c = 1; c <= columns; ++c) cell(r, c) = " ";
        }
      } else if (kind < 82) {
        const bool region = pick(0, 3) != 0;
        const int first = region ? 1 : pick(1, rows);
        const int last = region ? std::max(rows - 1, 1) : pick(first, rows);
        frame.ScrollUp(first, last);
        // Rows are copied from the top down, so each is read before it is overwritten. Cells the
        // program has not set move too, and as the frame cannot know their content, the terminal
        // itself must scroll them.
        for (int r = first; r < last; ++r) {
          for (int c = 1; c <= columns; ++c) cell(r, c) = cell(r + 1, c);
        }
        for (int c = 1; c <= columns; ++c) cell(last, c) = " ";
      } else if (kind < 84) {
        frame.Bell();
      } else {
        const std::string out = RenderOf(frame);
        // The same screen takes every frame of a run, so a wrong cursor position or cell carries
        // over into later comparisons.
        screen.Feed(out);
        ASSERT_EQ(screen.Error(), "") << "seed " << seed << " step " << step << ": " << Visible(out);
        ASSERT_TRUE(screen.RegionIsWholeScreen()) << "seed " << seed << " step " << step;
        ASSERT_FALSE(screen.CursorVisible()) << "seed " << seed;
        for (int r = 1; r <= rows; ++r) {
          std::string expected;
          for (int c = 1; c <= columns; ++c) expected += cell(r, c);
          ASSERT_EQ(screen.Row(r), expected) << "seed " << seed << " step " << step << " row " << r << " of " << rows
                                             << "x" << columns << " after " << Visible(out);
        }
        ASSERT_EQ(RenderOf(frame), "") << "seed " << seed << ": a second frame with nothing new";
      }
    }
    // This frame also carries whatever was pending since the last render; the cursor must still
    // end in the bottom right corner.
    frame.ShowCursor({rows, columns});
    screen.Feed(RenderOf(frame));
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_EQ(screen.CursorRow(), rows);
    EXPECT_EQ(screen.CursorColumn(), columns);
    EXPECT_EQ(screen.Error(), "");
  }
}

}  // namespace
}  // namespace bw::platform
