#pragma once

#include <array>
#include <concepts>
#include <string>
#include <string_view>

#include "core/call_site.h"
#include "run/status_view.h"
#include "screen/grid_console.h"
#include "screen/stream_console.h"

namespace bw {

/// A console the status screen can be drawn on: the Console's operations,
/// its two field operations, and the types they take (a status field, the
/// line field's row of blanks).
template <class C>
concept StatusConsole = std::derived_from<C, Console> &&
    requires(C& console, const typename C::StatusField& field, const typename C::LineBlanks& blanks) {
  console.PrintField(1, 1, field);
  console.PrintLineField(1, blanks, 1, 1, 0.0f, std::string_view());
};

/// The status screen: the frame, the fields of row 6, the line field from row 8
/// and the summary on row 15, drawn on a console of type `C` as the pass
/// reports its progress. Constructing it prepares its blank fillers and
/// draws nothing.
///
/// Made for its console's own type, so that the pass's loop, a template on
/// its view, calls the fields of every line without a virtual call; it is a
/// StatusView as well, for whatever takes one.
template <StatusConsole C>
class StatusScreen final : public StatusView {
 public:
  explicit StatusScreen(C& console);

  void ShowFrame() override;
  // Where the fields stand nothing can fail (the screen is 80 by 25), so
  // each field's last call is noted, as the separate calls would leave it.
  void ShowStatus(Step step) override {
    NoteCall(CallSite::kStatusWordPrint);
    console_.PrintField(kFieldRow, kStatusColumn, statusFields_[static_cast<std::size_t>(step)]);
  }
  void ShowLine(float lineLength, std::string_view currentLine) override {
    NoteCall(CallSite::kLineTextPrint);
    console_.PrintLineField(kLineRow, lineBlanks_, kFieldRow, kLengthColumn, lineLength, currentLine);
  }
  void ShowDeleted(float linesDeleted) override;
  void ShowSummary(float linesRead, float linesDeleted) override;

 private:
  // Where the status field and the line field stand.
  static constexpr int kFieldRow = 6;
  static constexpr int kLineRow = 8;
  static constexpr int kStatusColumn = 10;
  static constexpr int kLengthColumn = 43;

  C& console_;
  /// The status field of each step, made ready once.
  const std::array<typename C::StatusField, 5> statusFields_;
  /// The line field's blanks.
  const typename C::LineBlanks lineBlanks_;
};

extern template class StatusScreen<GridConsole>;
extern template class StatusScreen<StreamConsole>;

}  // namespace bw
