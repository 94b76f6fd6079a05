#include "core/host_events.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace bw {
namespace {

// The steps a run's events took, in order, each a word.
struct Steps {
  HostEvents events;
  std::string taken;

  Steps() {
    ForgetStopRequest();
    events.SetBeforeWait([this] { taken += "shown "; });
    events.SetBeforeStop([this] { taken += "before-stop "; });
    events.SetStopper([this] { taken += StopRequested() ? "stopped(still asked) " : "stopped "; });
  }
  ~Steps() { ForgetStopRequest(); }
};

// A stop asked for is carried out once, the screen's step first, the request
// forgotten before the stop itself; one not asked for is no stop. Without
// events the request waits for a seam that has them.
TEST(HostEvents, AStopAskedForIsCarriedOutOnceScreenFirst) {
  struct Case {
    const char* name;
    bool asked;
    bool withEvents;
    const char* taken;
    bool stillAsked;
  };
  const Case cases[] = {
      {"asked", true, true, "before-stop stopped ", false},
      {"not asked", false, true, "", false},
      {"asked, no events", true, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Steps s;
    if (c.asked) RequestStop();
    CarryOutRequestedStop(c.withEvents ? &s.events : nullptr);
    EXPECT_EQ(s.taken, c.taken);
    EXPECT_EQ(StopRequested(), c.stillAsked);
  }
}

// The screen's writes during a stop or before a wait can come to a wait of
// their own: neither step is entered again from within itself, and a
// request that came meanwhile is answered by the stop under way.
TEST(HostEvents, NeitherStepRunsAgainFromWithinItself) {
  Steps s;
  s.events.SetBeforeStop([&s] {
    s.taken += "before-stop ";
    RequestStop();
    s.events.CarryOutStop();
    s.events.NoteWaitBegins();
    s.taken += s.events.StoppingNow() ? "(stopping) " : "(not stopping) ";
  });
  s.events.SetBeforeWait([&s] {
    s.taken += "shown ";
    s.events.NoteWaitBegins();
  });
  s.events.CarryOutStop();
  EXPECT_EQ(s.taken, "before-stop shown (stopping) stopped ");
  EXPECT_FALSE(s.events.StoppingNow());
  EXPECT_FALSE(StopRequested());
}

// A request to terminate can end a step's writes with a throw: the next wait
// and the next stop run their steps again.
TEST(HostEvents, AStepEndedByAThrowRunsAgainNextTime) {
  Steps s;
  bool fail = true;
  s.events.SetBeforeWait([&] {
    s.taken += "shown ";
    if (fail) throw std::runtime_error("ended");
  });
  s.events.SetBeforeStop([&] {
    s.taken += "before-stop ";
    if (fail) throw std::runtime_error("ended");
  });
  EXPECT_THROW(s.events.NoteWaitBegins(), std::runtime_error);
  EXPECT_THROW(s.events.CarryOutStop(), std::runtime_error);
  fail = false;
  s.events.NoteWaitBegins();
  s.events.CarryOutStop();
  EXPECT_EQ(s.taken, "shown before-stop shown before-stop stopped ");
}

}  // namespace
}  // namespace bw
