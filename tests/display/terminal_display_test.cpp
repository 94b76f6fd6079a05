#include "display/terminal_display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace bw::platform {
namespace {

// Which TERM gets the screen drawn in place and which gets the plain stream
// of text: a terminal without cursor addressing must get no escape byte.
TEST(TerminalDisplay, TheTermNamesThatTakeEscapeSequences) {
  struct Case {
    std::optional<std::string_view> term;
    bool takesEscapes;
  };
  const Case cases[] = {
      {std::nullopt, false},    {"", false},      {"dumb", false},         {"xterm", true},
      {"xterm-256color", true}, {"screen", true}, {"tmux-256color", true}, {"linux", true},
      {"vt100", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TermTakesEscapes(c.term), c.takesEscapes) << (c.term ? "TERM=" + std::string(*c.term) : "TERM unset");
  }
}

}  // namespace
}  // namespace bw::platform
