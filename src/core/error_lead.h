#pragma once

#include <string_view>

namespace bw {

/// Every line the program writes for a person on standard error begins with
/// this, whichever layer words it, so that a script or a reader of a cron
/// mail can tell them from the lines of other programs.
inline constexpr std::string_view kErrorLead = "brindlewheat: ";

}  // namespace bw
