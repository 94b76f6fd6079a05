#pragma once

namespace bw {

class StatusView;
class TextFiles;

/// What a finished pass counted.
struct PassCounts {
  float linesRead = 0.0f;
  float linesDeleted = 0.0f;
};

/// The whole run: loads the settings, shows the frame, copies the list to
/// "DIR.SAV" without the continuation lines that carry a selected marker, closes
/// both files and shows the summary. Every failure leaves it as a RunError,
/// with the files still open.
PassCounts RunStrippingPass(TextFiles& files, StatusView& view);

}  // namespace bw
