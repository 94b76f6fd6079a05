#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "output/standard_output.h"

namespace bw::platform {
namespace {

// What a sink gets, kept outside it.
class Recording final : public ByteSink {
 public:
  explicit Recording(std::string& got) : got_(got) {}
  void Write(const char* bytes, std::size_t count) override { got_.append(bytes, count); }
  void Flush() override {}
  // Stands for a terminal, which is never one of the run's files: nothing to ask.
  void AskBeforeFirstSend(std::function<bool()>) override {}

 private:
  std::string& got_;
};

// One of the locale's variables set or unset for a test, and put back.
class Variable {
 public:
  Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Variable() {
    if (before_) {
      ::setenv(name_, before_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// The character set comes from the locale the variables name, as the C
// library resolves them, and the program's own locale stays the C locale. A
// C2 9B 9B is "??" and a byte in UTF-8, a letter and "??" in an 8-bit set.
TEST(TerminalTextSinkOfTheLocale, FollowsTheUsersCharacterSetAndLeavesTheProgramsLocale) {
  struct Case {
    const char* name;
    std::optional<std::string> all, ctype, lang;
    bool utf8;
  };
  const Case cases[] = {
      {"LC_ALL UTF-8", "C.UTF-8", std::nullopt, std::nullopt, true},
      {"LC_ALL C before an LC_CTYPE in UTF-8", "C", "C.UTF-8", "C.UTF-8", false},
      {"LC_CTYPE UTF-8", std::nullopt, "C.UTF-8", "C", true},
      {"LANG UTF-8", std::nullopt, std::nullopt, "C.UTF-8", true},
      {"nothing set", std::nullopt, std::nullopt, std::nullopt, false},
      {"a locale that is not installed", "xx_XX.UTF-8", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const Variable all("LC_ALL", c.all), ctype("LC_CTYPE", c.ctype), lang("LANG", c.lang);
    std::string got;
    {
      auto sink = MakeTerminalTextSink(std::make_unique<Recording>(got));
      sink->Write("\xC2\x9B\x9B", 3);
      sink->Flush();
    }
    EXPECT_EQ(got, c.utf8 ? "??\x9B" : "\xC2??") << c.name;
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << c.name << ": the program's own locale changed";
  }
}

}  // namespace
}  // namespace bw::platform
