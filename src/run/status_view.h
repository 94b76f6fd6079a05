#pragma once

#include <string_view>

namespace bw {

/// The steps a line goes through, as ShowStatus shows them.
enum class Step { kReading, kChecking, kType1, kType2, kWriting };

/// The word shown for `step`: "Reading", "Checking", "Type 1", "Type 2" or "Writing".
constexpr std::string_view StepWord(Step step) {
  switch (step) {
    case Step::kReading:
      return "Reading";
    case Step::kChecking:
      return "Checking";
    case Step::kType1:
      return "Type 1";
    case Step::kType2:
      return "Type 2";
    case Step::kWriting:
      break;
  }
  return "Writing";
}

/// How the stripping pass shows its progress. The pass calls nothing else to
/// show anything; what each operation draws, and where, is the view's own.
class StatusView {
 public:
  virtual ~StatusView() = default;
  /// Once, after the settings are loaded and before the list is opened.
  virtual void ShowFrame() = 0;
  /// The step a line has reached, shown as its word (StepWord). A value
  /// rather than the word, so that a view can prepare what it shows for each.
  virtual void ShowStatus(Step step) = 0;
  /// The line just read and its length; at the finish an empty line.
  virtual void ShowLine(float lineLength, std::string_view currentLine) = 0;
  /// The count of lines left out, right after it rose.
  virtual void ShowDeleted(float linesDeleted) = 0;
  /// Once, at the finish.
  virtual void ShowSummary(float linesRead, float linesDeleted) = 0;
};

}  // namespace bw
