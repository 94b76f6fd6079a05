#pragma once

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run/status_view.h"
#include "support/console_under_test.h"
#include "support/reference_console.h"

// The program's console and the reference console side by side: every call
// goes to both, and Difference says where what they leave parts.

namespace bw::testing {

/// Bytes as C escapes, for a message.
inline std::string Escaped(std::string_view bytes) {
  std::string shown;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x20 && value < 0x7F && byte != '\\') {
      shown += byte;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[value >> 4];
      shown += kHex[value & 0xF];
    }
  }
  return shown;
}

class ConsolePair {
 public:
  explicit ConsolePair(Route route, const ConsoleStart& start = {})
      : route_(route),
        product_(route, start),
        // Redirected, the program asks no display where its cursor stood:
        // the console starts at the top left corner.
        model_(ReferenceRoute(route), start.rows, route == Route::kRedirected ? reference::Place{1, 1} : start.cursor,
               start.capacity),
        modelScreen_(model_) {}

  void ClearScreen() {
    const reference::Failure product = product_.ClearScreen();
    model_.ClearScreen();
    Compare("ClearScreen", product, {});
  }
  void MoveCursor(int row, int column) {
    Compare("MoveCursor(" + std::to_string(row) + ", " + std::to_string(column) + ")", product_.MoveCursor(row, column),
            model_.MoveCursor(row, column));
  }
  void PrintText(std::string_view text, bool endLine) {
    const reference::Failure product = product_.PrintText(text, endLine);
    model_.PrintText(text, endLine);
    Compare("PrintText(\"" + Escaped(text.substr(0, 40)) + (text.size() > 40 ? "...\"" : "\"") + ", " +
                (endLine ? "true" : "false") + ")",
            product, {});
  }
  void PrintNumber(float value) {
    const reference::Failure product = product_.PrintNumber(value);
    model_.PrintNumber(value);
    Compare("PrintNumber(" + Shown(value) + ")", product, {});
  }
  void ShowFrame() { Compare("ShowFrame", product_.ShowFrame(), modelScreen_.ShowFrame()); }
  void ShowStatus(Step step) {
    Compare("ShowStatus(" + std::string(StepWord(step)) + ")", product_.ShowStatus(step),
            modelScreen_.ShowStatus(StepWord(step)));
  }
  void ShowLine(float lineLength, std::string_view currentLine) {
    Compare("ShowLine(" + Shown(lineLength) + ", " + std::to_string(currentLine.size()) + " bytes)",
            product_.ShowLine(lineLength, currentLine), modelScreen_.ShowLine(lineLength, currentLine));
  }
  /// ShowLine with the line's own length, as the pass shows it.
  void ShowLine(std::string_view currentLine) { ShowLine(static_cast<float>(currentLine.size()), currentLine); }
  void ShowDeleted(float linesDeleted) {
    Compare("ShowDeleted(" + Shown(linesDeleted) + ")", product_.ShowDeleted(linesDeleted),
            modelScreen_.ShowDeleted(linesDeleted));
  }
  void ShowSummary(float linesRead, float linesDeleted) {
    Compare("ShowSummary(" + Shown(linesRead) + ", " + Shown(linesDeleted) + ")",
            product_.ShowSummary(linesRead, linesDeleted), modelScreen_.ShowSummary(linesRead, linesDeleted));
  }

  /// The program's end on both: what is drawn reaches the cells, standard
  /// output is sent.
  void Finish() {
    product_.Finish();
    model_.Flush();
    finished_ = true;
  }

  /// Where the two part, as a message; empty while they leave the same
  /// failures, cursor, bells, host writes and cells. On the paced display
  /// the cells count only once Finish has run.
  std::string Difference() const {
    std::ostringstream out;
    if (!failureDifference_.empty()) out << failureDifference_ << "\n";
    if (product_.Cursor() != model_.Cursor()) {
      out << "cursor " << product_.Cursor() << ", the reference's " << model_.Cursor() << "\n";
    }
    if (product_.Bells() != model_.Bells()) {
      out << product_.Bells() << " bells, the reference's " << model_.Bells() << "\n";
    }
    const std::string bytes = product_.Bytes();
    const std::string wanted = model_.Bytes();
    if (bytes != wanted) {
      const auto at = static_cast<std::size_t>(
          std::mismatch(bytes.begin(), bytes.end(), wanted.begin(), wanted.end()).first - bytes.begin());
      const std::size_t from = at < 30 ? 0 : at - 30;
      out << "standard output parts at byte " << at << " of " << bytes.size() << " (the reference's " << wanted.size()
          << "):\n  \"" << Escaped(std::string_view(bytes).substr(from, 60)) << "\"\n  \""
          << Escaped(std::string_view(wanted).substr(from, 60)) << "\" (the reference)\n";
    } else if (product_.HostWrites() != model_.HostWrites()) {
      out << "host writes of " << Sizes(product_.HostWrites()) << ", the reference's " << Sizes(model_.HostWrites())
          << "\n";
    }
    // Redirected, nothing is drawn anywhere: a redirected run never touches
    // the terminal, so only the bytes and the cursor count.
    if (route_ != Route::kRedirected && (route_ != Route::kPacedDisplay || finished_)) {
      const std::vector<std::string> rows = product_.Rows();
      for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row] != model_.Rows()[row]) {
          out << "row " << row + 1 << ":\n  \"" << Escaped(rows[row]) << "\"\n  \"" << Escaped(model_.Rows()[row])
              << "\" (the reference)\n";
        }
      }
    }
    std::string difference = out.str();
    if (!difference.empty()) difference = std::string("on the ") + RouteName(route_) + " route:\n" + difference;
    return difference;
  }

  /// Whether a call failed: the program ends at its first failure.
  bool Failed() const { return failed_; }
  const ConsoleUnderTest& Product() const { return product_; }
  const reference::Console& Model() const { return model_; }

 private:
  void Compare(const std::string& call, const reference::Failure& product, const reference::Failure& model) {
    ++calls_;
    if (product.code != 0 || model.code != 0) failed_ = true;
    if (product != model && failureDifference_.empty()) {
      std::ostringstream out;
      out << "call " << calls_ << ", " << call << ": " << product << ", the reference's " << model;
      failureDifference_ = out.str();
    }
  }

  static std::string Shown(float value) {
    std::ostringstream out;
    out.precision(9);
    out << value;
    return out.str();
  }

  static std::string Sizes(const std::vector<std::size_t>& sizes) {
    std::string shown = "[";
    for (std::size_t i = 0; i < sizes.size(); ++i) shown += (i == 0 ? "" : ", ") + std::to_string(sizes[i]);
    return shown + "]";
  }

  Route route_;
  ConsoleUnderTest product_;
  reference::Console model_;
  reference::StatusScreen modelScreen_;
  std::string failureDifference_;
  int calls_ = 0;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace bw::testing
