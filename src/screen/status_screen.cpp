#include "screen/status_screen.h"

#include <string_view>

#include "core/call_site.h"
#include "screen/console.h"

namespace bw {
namespace {

constexpr std::string_view kTitle = "Brindlewheat v1.0";
constexpr std::string_view kCredit = "Cleans upload lists for bulletin boards";
constexpr std::string_view kActionLabel = "Action: ";
constexpr std::string_view kLengthLabel = "Line Length: ";
constexpr std::string_view kFoundLabel = "Found: ";
constexpr std::string_view kSummaryMiddle = " lines read and ";
constexpr std::string_view kSummaryEnd = " lines deleted.";
constexpr std::size_t kStatusWidth = 20;
constexpr std::size_t kLineWidth = 80;

// Where each field and label stands; the screen is laid out for 80 by 25.
constexpr int kSummaryRow = 15;
constexpr int kFoundColumn = 67;

}  // namespace

StatusScreen::StatusScreen(Console& console)
    : console_(console),
      statusBlanks_(kStatusWidth, ' '),
      lineBlanks_(kLineWidth, ' '),
      statusFields_{
          PreparedField(statusBlanks_, StepWord(Step::kReading)),
          PreparedField(statusBlanks_, StepWord(Step::kChecking)), PreparedField(statusBlanks_, StepWord(Step::kType1)),
          PreparedField(statusBlanks_, StepWord(Step::kType2)), PreparedField(statusBlanks_, StepWord(Step::kWriting))},
      statusFieldOf_{&statusFields_[0], &statusFields_[1], &statusFields_[2], &statusFields_[3], &statusFields_[4]},
      lineField_(lineBlanks_, ""),
      statusFits_(console.CanPlace(kFieldRow, kStatusColumn)),
      lineFits_(console.CanPlace(kLineRow, 1) && console.CanPlace(kFieldRow, kLengthColumn)) {}

// Each Console call is noted first, so that a RunError it raises tells which
// call of the screen was under way.

void StatusScreen::ShowFrame() {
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

// Where the cursor can be placed, nothing else in a field can fail: the fused
// Console operation then runs with its last call noted, as the separate calls
// would have left it. Elsewhere each call goes on its own, so that a failure
// names its own call.

void StatusScreen::ShowStatusCallByCall(Step step) {
  const std::string_view statusWord = StepWord(step);
  NoteCall(CallSite::kStatusBlankMove);
  console_.MoveCursor(kFieldRow, kStatusColumn);
  NoteCall(CallSite::kStatusBlankPrint);
  console_.PrintText(statusBlanks_, true);
  NoteCall(CallSite::kStatusWordMove);
  console_.MoveCursor(kFieldRow, kStatusColumn);
  NoteCall(CallSite::kStatusWordPrint);
  console_.PrintText(statusWord, true);
}

void StatusScreen::ShowLineInGeneral(float lineLength, std::string_view currentLine) {
  if (lineFits_) {
    NoteCall(CallSite::kLineTextPrint);
    // ShowLine has tried the held row in place already.
    if (console_.HoldLineField(kLineRow, lineField_, kFieldRow, kLengthColumn, lineLength, currentLine)) return;
    console_.PrintLineField(kLineRow, lineField_, kFieldRow, kLengthColumn, lineLength, currentLine);
    return;
  }
  ShowLineCallByCall(lineLength, currentLine);
}

void StatusScreen::ShowLineCallByCall(float lineLength, std::string_view currentLine) {
  NoteCall(CallSite::kLineBlankMove);
  console_.MoveCursor(kLineRow, 1);
  NoteCall(CallSite::kLineBlankPrint);
  console_.PrintText(lineBlanks_, false);
  NoteCall(CallSite::kLineLengthMove);
  console_.MoveCursor(kFieldRow, kLengthColumn);
  NoteCall(CallSite::kLineLengthPrint);
  console_.PrintNumber(lineLength);
  NoteCall(CallSite::kLineTextMove);
  console_.MoveCursor(kLineRow, 1);
  NoteCall(CallSite::kLineTextPrint);
  console_.PrintText(currentLine, false);
}

void StatusScreen::ShowDeleted(float linesDeleted) {
  NoteCall(CallSite::kDeletedMove);
  console_.MoveCursor(kFieldRow, kFoundColumn);
  NoteCall(CallSite::kDeletedPrint);
  console_.PrintNumber(linesDeleted);
}

void StatusScreen::ShowSummary(float linesRead, float linesDeleted) {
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

}  // namespace bw
