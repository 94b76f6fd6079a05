#pragma once

#include <string_view>

#include "run/status_view.h"

namespace bw {

/// A view that shows nothing. Kept out of the view's own header: a pass
/// compiled where one implementation is in sight checks for it at every call.
class SilentStatusView final : public StatusView {
 public:
  void ShowFrame() override {}
  void ShowStatus(Step) override {}
  void ShowLine(float, std::string_view) override {}
  void ShowDeleted(float) override {}
  void ShowSummary(float, float) override {}
};

}  // namespace bw
