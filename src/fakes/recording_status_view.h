#pragma once

#include <string>
#include <vector>

#include "run/status_view.h"

namespace bw {

/// A StatusView that writes down every call, one short text per call, for tests.
/// Numbers are written as whole numbers when they are whole ("line 12 abc").
class RecordingStatusView final : public StatusView {
 public:
  void ShowFrame() override { calls.push_back("frame"); }
  void ShowStatus(Step step) override { calls.push_back("status " + std::string(StepWord(step))); }
  void ShowLine(float lineLength, std::string_view currentLine) override {
    calls.push_back("line " + Number(lineLength) + " " + std::string(currentLine));
  }
  void ShowDeleted(float linesDeleted) override { calls.push_back("deleted " + Number(linesDeleted)); }
  void ShowSummary(float linesRead, float linesDeleted) override {
    calls.push_back("summary " + Number(linesRead) + " " + Number(linesDeleted));
  }

  /// Only the status words, in order.
  std::vector<std::string> StatusWords() const;

  std::vector<std::string> calls;

 private:
  static std::string Number(float value);
};

}  // namespace bw
