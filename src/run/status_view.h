#pragma once

#include <string_view>

namespace bw {

/// How the stripping pass shows its progress. The pass calls nothing else to
/// show anything; what each operation draws, and where, is the view's own.
class StatusView {
 public:
  virtual ~StatusView() = default;
  /// Once, after the settings are loaded and before the list is opened.
  virtual void ShowFrame() = 0;
  /// The step a line has reached: "Reading", "Checking", "Type 1", "Type 2" or "Writing".
  virtual void ShowStatus(std::string_view statusWord) = 0;
  /// The line just read and its length; at the finish an empty line.
  virtual void ShowLine(float lineLength, std::string_view currentLine) = 0;
  /// The count of lines left out, right after it rose.
  virtual void ShowDeleted(float linesDeleted) = 0;
  /// Once, at the finish.
  virtual void ShowSummary(float linesRead, float linesDeleted) = 0;
};

/// A view that shows nothing.
class SilentStatusView final : public StatusView {
 public:
  void ShowFrame() override {}
  void ShowStatus(std::string_view) override {}
  void ShowLine(float, std::string_view) override {}
  void ShowDeleted(float) override {}
  void ShowSummary(float, float) override {}
};

}  // namespace bw
