#include "e2e/tmux_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace bw::e2e {
namespace {

// The harness itself, on a shell command whose screen is known: the size, the
// exit status, UTF-8 text, the top row kept although tmux scrolls it away when
// the command ends, and rows left empty.
TEST(TmuxPane, ShowsACommandsLastScreenAndExitStatus) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed; the terminal runs cannot be checked";
  TempDir dir;
  TmuxPane pane;
  ASSERT_TRUE(pane.Start("printf 'top \\342\\226\\210\\033[25;1Hbottom'; exit 3", dir.path())) << pane.Error();
  EXPECT_EQ(pane.Format("#{pane_width}x#{pane_height}"), "80x25");
  ASSERT_TRUE(pane.WaitForEnd(std::chrono::seconds(30)));
  EXPECT_EQ(pane.ExitStatus(), 3);
  std::vector<std::string> expected(25);
  expected[0] = "top █";
  expected[24] = "bottom";
  EXPECT_EQ(pane.Screen(), expected) << pane.Error();
}

}  // namespace
}  // namespace bw::e2e
