#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "process/process.h"

namespace bw::platform {
namespace {

INPUT_RECORD Key(WORD virtualKey, wchar_t character, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  return record;
}

void Type(HANDLE input, const INPUT_RECORD& record) {
  DWORD written = 0;
  ::WriteConsoleInputW(input, &record, 1, &written);
}

// Standard input on the console (a tmux pane under wine); skipped elsewhere.
class HostProcessOnConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD mode = 0;
    if (!::GetConsoleMode(input_, &mode)) GTEST_SKIP() << "standard input is not a console";
  }

  DWORD InputMode() {
    DWORD mode = 0;
    ::GetConsoleMode(input_, &mode);
    return mode;
  }

  HANDLE input_ = ::GetStdHandle(STD_INPUT_HANDLE);
};

// Ctrl-C is an ordinary key while the run goes on, and the console's modes
// are put back as found at the end. (Wine cannot raise a control event on a
// console in a terminal, so the handler that swallows them is not tried here.)
TEST_F(HostProcessOnConsoleTest, BreakCheckingOffAndBackAsFound) {
  const DWORD found = InputMode();
  ASSERT_NE(found & ENABLE_PROCESSED_INPUT, 0u) << "a console as a shell leaves it";
  std::unique_ptr<Process> process = MakeHostProcess();
  EXPECT_TRUE(process->StandardInputIsConsole());
  process->SwitchBreakCheckingOff();
  EXPECT_EQ(InputMode(), found & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
  process->RestoreBreakChecking();
  EXPECT_EQ(InputMode(), found);
  process->RestoreBreakChecking();
  EXPECT_EQ(InputMode(), found) << "a second restore changes nothing";
}

// Keys typed before the prompt, a Ctrl-C among them, are discarded; a shift
// key alone is no key; the first real key press ends the wait.
TEST_F(HostProcessOnConsoleTest, KeyWaitDiscardsWaitingKeysAndTakesOnePress) {
  ::FlushConsoleInputBuffer(input_);
  std::unique_ptr<Process> process = MakeHostProcess();
  // As in a run: with break checking off a Ctrl-C is a key like any other
  // (with it on, the console would end this program for it).
  process->SwitchBreakCheckingOff();
  Type(input_, Key('Q', L'q', true));
  Type(input_, Key('C', L'\x03', true));
  std::atomic<bool> typed{false};
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Type(input_, Key(VK_SHIFT, 0, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    typed = true;
    Type(input_, Key('X', L'x', true));
  });
  process->WaitForKey({});
  EXPECT_TRUE(typed) << "the wait ended on a key that was waiting, or on the shift key";
  typist.join();
  DWORD left = 1;
  ::GetNumberOfConsoleInputEvents(input_, &left);
  EXPECT_EQ(left, 0u);
  process->RestoreBreakChecking();
}

// With standard output redirected, as when this suite runs apart from a
// console, the report goes to the file and nothing counts as the console.
TEST(HostProcess, RedirectedOutputIsNotTheConsole) {
  DWORD mode = 0;
  if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) GTEST_SKIP() << "standard output is a console";
  std::unique_ptr<Process> process = MakeHostProcess();
  EXPECT_FALSE(process->StandardOutputIsConsole());
}

// The report's bytes, written straight to standard output, go nowhere when
// the program was started without it, as to NUL: nothing is lost, nothing ends
// the run, and neither side counts as the console.
TEST(HostProcess, WithoutAStandardOutputDirectBytesGoNowhere) {
  const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  for (const HANDLE missing : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    ::SetStdHandle(STD_OUTPUT_HANDLE, missing);
    std::string lost;
    bool console = true;
    {
      std::unique_ptr<Process> process = MakeHostProcess();
      console = process->StandardOutputIsConsole();
      for (const char byte : std::string("\r\nFile not found in module BRNDLW1  at address 0000:0031\r\n")) {
        process->WriteDirect(byte);
      }
      lost = process->WhyDirectOutputLost();
    }
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
    EXPECT_FALSE(console);
    EXPECT_EQ(lost, "");
  }
  EXPECT_EQ(ProvideMissingStandardStreams(), "") << "nothing to give on Windows";
}

}  // namespace
}  // namespace bw::platform
