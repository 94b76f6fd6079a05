#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/program.h"
#include "core/run_error.h"

namespace bw {
namespace {

/// The generated manual page with the roff escapes that stand for plain
/// characters (\- and \e) turned back into them.
std::string ManualPage() {
  std::ifstream in(BRINDLEWHEAT_MANUAL_PAGE, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string page = text.str();
  std::string plain;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\\' && i + 1 < page.size() && (page[i + 1] == '-' || page[i + 1] == 'e')) {
      plain += page[i + 1] == '-' ? '-' : '\\';
      ++i;
    } else {
      plain += page[i];
    }
  }
  return plain;
}

/// The entries of the EXIT STATUS section: each ".TP", ".B <code>" and the
/// message line after it, up to its colon or full stop.
std::map<int, std::string> ListedCodes(const std::string& page) {
  const std::size_t start = page.find("\n.SH \"EXIT STATUS\"\n");
  const std::size_t end = page.find("\n.SH ", start + 1);
  std::istringstream section(page.substr(start, end - start));
  std::map<int, std::string> listed;
  std::string line;
  while (std::getline(section, line)) {
    if (line.rfind(".B ", 0) != 0 || line.size() < 4 || line.find_first_not_of("0123456789", 3) != std::string::npos)
      continue;
    const int code = std::stoi(line.substr(3));
    std::string message;
    std::getline(section, message);
    listed[code] = message.substr(0, message.find_first_of(":."));
  }
  return listed;
}

// The manual lists the exit statuses a script may meet, so every message the
// program carries must be there under its code and with its exact text, and
// nothing else may be.
TEST(ManualPage, ExitStatusListsEveryRunErrorCodeWithItsMessage) {
  const std::string page = ManualPage();
  ASSERT_NE(page.find("\n.SH \"EXIT STATUS\"\n"), std::string::npos) << BRINDLEWHEAT_MANUAL_PAGE;
  const std::map<int, std::string> listed = ListedCodes(page);
  const std::string_view unprintable = MessageFor(static_cast<ErrorCode>(255));

  std::map<int, std::string> carried;
  for (int code = 1; code <= 254; ++code) {
    const std::string_view message = MessageFor(static_cast<ErrorCode>(code));
    if (message != unprintable) carried[code] = std::string(message);
  }
  ASSERT_FALSE(carried.empty());
  for (const auto& [code, message] : carried) {
    const auto found = listed.find(code);
    if (found == listed.end()) {
      ADD_FAILURE() << "code " << code << " (" << message << ") is not listed";
    } else {
      EXPECT_EQ(found->second, message) << "code " << code;
    }
  }
  for (const auto& [code, message] : listed) {
    if (code != 0 && code != kInternalErrorStatus && code != kUsageErrorStatus && !carried.contains(code))
      ADD_FAILURE() << "code " << code << " (" << message << ") is not the program's";
  }
  EXPECT_TRUE(listed.contains(0)) << "the normal end";
  EXPECT_TRUE(listed.contains(kInternalErrorStatus)) << "an internal error";
  EXPECT_TRUE(listed.contains(kUsageErrorStatus)) << "an unknown option";
}

}  // namespace
}  // namespace bw
