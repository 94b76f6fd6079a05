#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/call_site.h"
#include "run/status_view.h"
#include "screen/console.h"

namespace bw {

/// The status screen: the frame, the fields of row 6, the line field from row 8
/// and the summary on row 15, drawn on the Console as the pass reports its
/// progress. Constructing it prepares its blank fillers and draws nothing.
class StatusScreen final : public StatusView {
 public:
  explicit StatusScreen(Console& console);

  void ShowFrame() override;
  // Inline, so that a pass run on this screen itself takes the fused
  // fields without a call.
  void ShowStatus(Step step) override {
    if (statusFits_) {
      NoteCall(CallSite::kStatusWordPrint);
      console_.PrintField(kFieldRow, kStatusColumn, *statusFieldOf_[static_cast<std::size_t>(step)]);
      return;
    }
    ShowStatusCallByCall(step);
  }
  void ShowLine(float lineLength, std::string_view currentLine) override {
    if (lineFits_) {
      NoteCall(CallSite::kLineTextPrint);
      if (console_.PrintLineFieldAtRowStart(kLineRow, lineField_, lineLength, currentLine) ||
          console_.HoldLineFieldInPlace(kLineRow, lineField_, kFieldRow, kLengthColumn, lineLength, currentLine)) {
        return;
      }
    }
    ShowLineInGeneral(lineLength, currentLine);
  }
  void ShowDeleted(float linesDeleted) override;
  void ShowSummary(float linesRead, float linesDeleted) override;

 private:
  // Where the status field and the line field stand; the screen is laid out for 80 by 25.
  static constexpr int kFieldRow = 6;
  static constexpr int kLineRow = 8;
  static constexpr int kStatusColumn = 10;
  static constexpr int kLengthColumn = 43;

  // The separate Console calls, each noted, for a console where a field's
  // place may fail. Kept out of line, so that the fused path, taken for
  // every line, saves no registers for them.
  [[gnu::noinline]] void ShowStatusCallByCall(Step step);
  [[gnu::noinline]] void ShowLineCallByCall(float lineLength, std::string_view currentLine);
  /// The line field where its fast path does not take it.
  [[gnu::noinline]] void ShowLineInGeneral(float lineLength, std::string_view currentLine);

  Console& console_;
  const std::string statusBlanks_;
  const std::string lineBlanks_;
  /// The status field of each step, made ready once.
  const std::array<PreparedField, 5> statusFields_;
  /// Where each step's field is, looked up without a multiplication.
  const std::array<const PreparedField*, 5> statusFieldOf_;
  /// The line field's blanks.
  const PreparedField lineField_;
  /// Whether the console has the places of the status field and of the line
  /// field with its length (its size never changes): then the fused Console
  /// operations draw them.
  const bool statusFits_;
  const bool lineFits_;
};

}  // namespace bw
