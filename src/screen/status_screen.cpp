/*
 * Draws the fixed parts of the status screen, the running count of deleted lines and the closing
 * summary as cursor moves and prints on a console passed in by reference. The constructor builds
 * the blank fillers that the header's inline ShowStatus and ShowLine reuse on each call. ShowFrame
 * clears the screen, so it has to run before the fields are filled in.
 */
#include "screen/status_screen.h"

#include <string_view>

#include "core/call_site.h"
#include "picture/cell_grid.h"

namespace bw {
namespace {

constexpr std::string_view kTitle = "Brindlewheat v1.0";
constexpr std::string_view kCredit = "Cleans upload lists for bulletin boards";
// Each label's width fixes where its field starts: 8 characters from column 2 lead to column 10,
// 13 from 30 to 43, and 7 from 60 to 67.
constexpr std::string_view kActionLabel = "Action: ";
constexpr std::string_view kLengthLabel = "Line Length: ";
constexpr std::string_view kFoundLabel = "Found: ";
constexpr std::string_view kSummaryMiddle = " lines read and ";
constexpr std::string_view kSummaryEnd = " lines deleted.";
// The status field's 20 blanks and the line field's 80; the fields keep views of them.
constexpr std::string_view kStatusBlanks = "                    ";
constexpr std::string_view kLineBlanks =
    "                                                                                ";
// StreamConsole takes its fast path for the line field only when the blanks are exactly one row
// wide.
static_assert(kStatusBlanks.size() == 20 && kLineBlanks.size() == picture::CellGrid::kColumns);

constexpr int kSummaryRow = 15;
constexpr int kFoundColumn = 67;

}  // namespace

// ShowStatus indexes this array by the numeric value of Step, so the entries must stay in that
// order.
template <StatusConsole C>
StatusScreen<C>::StatusScreen(C& console)
    : console_(console),
      statusFields_{typename C::StatusField(kStatusBlanks, StepWord(Step::kReading)),
                    typename C::StatusField(kStatusBlanks, StepWord(Step::kChecking)),
                    typename C::StatusField(kStatusBlanks, StepWord(Step::kType1)),
                    typename C::StatusField(kStatusBlanks, StepWord(Step::kType2)),
                    typename C::StatusField(kStatusBlanks, StepWord(Step::kWriting))},
      lineBlanks_(kLineBlanks) {}

// Each Console call is noted first, so that a RunError it raises tells which
// call of the screen was under way.

template <StatusConsole C>
void StatusScreen<C>::ShowFrame() {
  NoteCall(CallSite::kFrameClear);
  console_.ClearScreen();
  NoteCall(CallSite::kFrameTitleMove);
  console_.MoveCursor(3, 30);
  NoteCall(CallSite::kFrameTitlePrint);
  console_.PrintText(kTitle, true);
  NoteCall(CallSite::kFrameCreditMove);
  console_.MoveCursor(4, 20);
  NoteCall(CallSite::kFrameCreditPrint);
  console_.PrintText(kCredit, true);
  NoteCall(CallSite::kFrameActionMove);
  console_.MoveCursor(kFieldRow, 2);
  NoteCall(CallSite::kFrameActionPrint);
  console_.PrintText(kActionLabel, true);
  NoteCall(CallSite::kFrameLengthMove);
  console_.MoveCursor(kFieldRow, 30);
  NoteCall(CallSite::kFrameLengthPrint);
  console_.PrintText(kLengthLabel, true);
  NoteCall(CallSite::kFrameFoundMove);
  console_.MoveCursor(kFieldRow, 60);
  NoteCall(CallSite::kFrameFoundPrint);
  console_.PrintText(kFoundLabel, true);
}

template <StatusConsole C>
void StatusScreen<C>::ShowDeleted(float linesDeleted) {
  NoteCall(CallSite::kDeletedMove);
  console_.MoveCursor(kFieldRow, kFoundColumn);
  NoteCall(CallSite::kDeletedPrint);
  console_.PrintNumber(linesDeleted);
}

// Only the last print ends the line, so the four join up. Numbers bring their own blanks: 120 and
// 7 give " 120  lines read and  7  lines deleted."
template <StatusConsole C>
void StatusScreen<C>::ShowSummary(float linesRead, float linesDeleted) {
  NoteCall(CallSite::kSummaryMove);
  console_.MoveCursor(kSummaryRow, 1);
  NoteCall(CallSite::kSummaryReadPrint);
  console_.PrintNumber(linesRead);
  NoteCall(CallSite::kSummaryMiddlePrint);
  console_.PrintText(kSummaryMiddle, false);
  NoteCall(CallSite::kSummaryDeletedPrint);
  console_.PrintNumber(linesDeleted);
  NoteCall(CallSite::kSummaryEndPrint);
  console_.PrintText(kSummaryEnd, true);
}

// The member templates are defined in this file, so another console type needs its own
// instantiation here to link.
template class StatusScreen<GridConsole>;
template class StatusScreen<StreamConsole>;

}  // namespace bw
