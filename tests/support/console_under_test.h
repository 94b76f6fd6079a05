#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/call_site.h"
#include "core/run_error.h"
#include "fakes/memory_display.h"
#include "output/buffered_sink.h"
#include "run/status_view.h"
#include "screen/console.h"
#include "screen/console_end.h"
#include "screen/grid_console.h"
#include "screen/status_screen.h"
#include "screen/stream_console.h"
#include "support/reference_console.h"

// The program's console and status screen, driven and read from outside for
// the tests that compare them with the reference console. Every type of the
// program's screen half stays behind this header: the tests see only the
// operations and what a user or caller could see (bytes, cells, cursor,
// bells, failures with their step).

namespace bw::testing {

enum class Route {
  /// Standard output is the console: text goes into the grid, read as the
  /// display would show it if it were presented after every call.
  kDisplay,
  /// The same, read from the display, which shows the grid only when the
  /// console presents it: at a frame falling due, and at the end. Its cells
  /// are complete once Finish has run.
  kPacedDisplay,
  /// Standard output is not the console: text goes to standard output
  /// through a buffer; clearing and cursor placing act on the cursor only.
  kRedirected,
};

inline reference::Route ReferenceRoute(Route route) {
  return route == Route::kRedirected ? reference::Route::kStandardOutput : reference::Route::kDisplay;
}

inline const char* RouteName(Route route) {
  switch (route) {
    case Route::kDisplay:
      return "display";
    case Route::kPacedDisplay:
      return "paced display";
    case Route::kRedirected:
      break;
  }
  return "redirected";
}

/// What the console finds at start.
struct ConsoleStart {
  /// The display's rows, top first; missing rows and cells are blanks.
  std::vector<std::string> rows;
  /// Where the display's cursor stood (row 1 to 25, column 1 to 80).
  reference::Place cursor;
  /// The standard-output buffer's size.
  std::size_t capacity = 64 * 1024;
  /// On the paced display, whether a frame falls due at every reading of the
  /// frame pacer's clock (once in so many lines); else none before Finish.
  bool framesDue = false;
};

class ConsoleUnderTest {
 public:
  explicit ConsoleUnderTest(Route route, const ConsoleStart& start = {})
      : route_(route),
        display_(picture::CellPosition{start.cursor.row, start.cursor.column}),
        sink_([this](const char* bytes, std::size_t count) { writes_.emplace_back(bytes, count); }, start.capacity) {
    for (std::size_t row = 0; row < start.rows.size() && row < 25; ++row) {
      display_.SetRow(static_cast<int>(row + 1), start.rows[row]);
    }
    if (route == Route::kRedirected) {
      auto stream = std::make_unique<StreamConsole>(sink_);
      streamScreen_ = std::make_unique<StatusScreen<StreamConsole>>(*stream);
      screen_ = streamScreen_.get();
      end_ = stream.get();
      console_ = std::move(stream);
    } else {
      // A clock that moves a whole frame interval at each reading, or not at all.
      const bool due = start.framesDue;
      auto grid = std::make_unique<GridConsole>(display_, [this, due] {
        if (due) now_ += FramePacer::kFrameInterval;
        return now_;
      });
      grid_ = grid.get();
      gridScreen_ = std::make_unique<StatusScreen<GridConsole>>(*grid);
      screen_ = gridScreen_.get();
      end_ = grid.get();
      console_ = std::move(grid);
    }
  }
  ConsoleUnderTest(const ConsoleUnderTest&) = delete;
  ConsoleUnderTest& operator=(const ConsoleUnderTest&) = delete;

  reference::Failure ClearScreen() {
    return Plain([&] { console_->ClearScreen(); });
  }
  reference::Failure MoveCursor(int row, int column) {
    return Plain([&] { console_->MoveCursor(row, column); });
  }
  reference::Failure PrintText(std::string_view text, bool endLine) {
    return Plain([&] { console_->PrintText(text, endLine); });
  }
  reference::Failure PrintNumber(float value) {
    return Plain([&] { console_->PrintNumber(value); });
  }

  reference::Failure ShowFrame() {
    return Screen([&] { screen_->ShowFrame(); });
  }
  reference::Failure ShowStatus(Step step) {
    return Screen([&] { screen_->ShowStatus(step); });
  }
  reference::Failure ShowLine(float lineLength, std::string_view currentLine) {
    return Screen([&] { screen_->ShowLine(lineLength, currentLine); });
  }
  reference::Failure ShowDeleted(float linesDeleted) {
    return Screen([&] { screen_->ShowDeleted(linesDeleted); });
  }
  reference::Failure ShowSummary(float linesRead, float linesDeleted) {
    return Screen([&] { screen_->ShowSummary(linesRead, linesDeleted); });
  }

  /// The buffer of standard output sends what it holds.
  void Flush() { sink_.Flush(); }
  /// The program's end: everything drawn reaches the cells, standard output
  /// is sent; nothing is printed after it.
  void Finish() { end_->EndConsole(); }

  /// What the host has received on standard output so far.
  std::string Bytes() const {
    std::string bytes;
    for (const std::string& write : writes_) bytes += write;
    return bytes;
  }
  /// The size of each host write of standard output so far, in order.
  std::vector<std::size_t> HostWrites() const {
    std::vector<std::size_t> sizes;
    for (const std::string& write : writes_) sizes.push_back(write.size());
    return sizes;
  }
  /// The cells, top row first: the grid as the display would show it now
  /// (cells never set as the display held them at start), or on the paced
  /// display what it was last handed; none when redirected.
  std::vector<std::string> Rows() const {
    if (grid_ == nullptr) return {};
    if (route_ == Route::kPacedDisplay) return display_.Screen();
    std::vector<std::string> rows = display_.Screen();
    const picture::CellGrid& grid = grid_->Grid();
    for (int row = 1; row <= picture::CellGrid::kRows; ++row) {
      for (int column = 1; column <= picture::CellGrid::kColumns; ++column) {
        if (grid.Known(row, column)) {
          rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
              static_cast<char>(grid.At(row, column));
        }
      }
    }
    return rows;
  }
  /// Where the next byte would go; column 81 for a full row.
  reference::Place Cursor() const {
    if (grid_ == nullptr) {
      const auto& stream = static_cast<const StreamConsole&>(*console_);
      return {stream.Row(), stream.Column()};
    }
    const picture::CellPosition cursor = grid_->Cursor();
    return {cursor.row, cursor.column};
  }
  int Bells() const { return display_.Bells(); }

 private:
  // A RunError ends the call; the step it names is the call itself.
  template <class Call>
  static reference::Failure Plain(Call call) {
    try {
      call();
    } catch (const RunError& error) {
      return {CodeNumber(error.code), 1};
    }
    return {};
  }

  // A RunError names the screen's call under way; its step is the place of
  // that call in the operation's Console steps.
  template <class Call>
  static reference::Failure Screen(Call call) {
    try {
      call();
    } catch (const RunError& error) {
      return {CodeNumber(error.code), StepOf(error.location.offset)};
    }
    return {};
  }

  static int StepOf(std::uint16_t offset) {
    static constexpr CallSite kSteps[][11] = {
        {CallSite::kFrameClear, CallSite::kFrameTitleMove, CallSite::kFrameTitlePrint, CallSite::kFrameCreditMove,
         CallSite::kFrameCreditPrint, CallSite::kFrameActionMove, CallSite::kFrameActionPrint,
         CallSite::kFrameLengthMove, CallSite::kFrameLengthPrint, CallSite::kFrameFoundMove,
         CallSite::kFrameFoundPrint},
        {CallSite::kStatusBlankMove, CallSite::kStatusBlankPrint, CallSite::kStatusWordMove,
         CallSite::kStatusWordPrint},
        {CallSite::kLineBlankMove, CallSite::kLineBlankPrint, CallSite::kLineLengthMove, CallSite::kLineLengthPrint,
         CallSite::kLineTextMove, CallSite::kLineTextPrint},
        {CallSite::kDeletedMove, CallSite::kDeletedPrint},
        {CallSite::kSummaryMove, CallSite::kSummaryReadPrint, CallSite::kSummaryMiddlePrint,
         CallSite::kSummaryDeletedPrint, CallSite::kSummaryEndPrint},
    };
    for (const auto& operation : kSteps) {
      for (int step = 0; step < 11; ++step) {
        if (operation[step] != CallSite::kNone && static_cast<std::uint16_t>(operation[step]) == offset)
          return step + 1;
      }
    }
    return -1;  // a call site of no screen operation
  }

  Route route_;
  std::vector<std::string> writes_;
  std::int64_t now_ = 0;
  platform::MemoryDisplay display_;
  platform::BufferedSink sink_;
  std::unique_ptr<Console> console_;
  ConsoleEnd* end_ = nullptr;  ///< the same console, as the end of a run holds it
  GridConsole* grid_ = nullptr;
  std::unique_ptr<StatusScreen<GridConsole>> gridScreen_;
  std::unique_ptr<StatusScreen<StreamConsole>> streamScreen_;
  StatusView* screen_ = nullptr;
};

}  // namespace bw::testing
