// The test programs' timers run on the monotonic timer queue: what wxTimer
// reads back, the order of deadlines, periodic ticks, and handlers that stop
// or delete other timers that are due in the same pass.
#include "clock/clock_timer.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "clock/monotonic_app.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Clock {
namespace {

using Test::PumpFor;
using Test::PumpUntil;
using namespace std::chrono_literals;

class CCalling : public wxTimer {
 public:
  explicit CCalling(std::function<void()> call) : call_(std::move(call)) {}
  void Notify() override { call_(); }

 private:
  std::function<void()> call_;
};

TEST(MonotonicTimer, TheTestProgramsRunOnIt) {
  EXPECT_NE(dynamic_cast<CMonotonicConsoleTraits*>(wxAppConsole::GetInstance()->GetTraits()),
            nullptr);
}

// The toolkit reads these through its own copy of the implementation's layout.
TEST(MonotonicTimer, ATimerReadsBackHowItWasStarted) {
  struct Case {
    int milliseconds;
    bool oneShot;
  };
  for (const Case& c : {Case{250, false}, Case{40, true}, Case{1, true}, Case{60000, false}}) {
    SCOPED_TRACE(c.milliseconds);
    wxEvtHandler owner;
    wxTimer timer(&owner, 77);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_TRUE(timer.Start(c.milliseconds, c.oneShot));
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetInterval(), c.milliseconds);
    EXPECT_EQ(timer.IsOneShot(), c.oneShot);
    EXPECT_EQ(timer.GetId(), 77);
    EXPECT_EQ(timer.GetOwner(), &owner);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
  }
}

TEST(MonotonicTimer, TimersFireInTheOrderOfTheirDeadlines) {
  std::vector<int> fired;
  std::vector<std::unique_ptr<CCalling>> timers;
  const int periods[] = {60, 20, 40, 20, 0};
  for (int i = 0; i < 5; ++i) {
    timers.push_back(std::make_unique<CCalling>([&fired, i] { fired.push_back(i); }));
    timers.back()->StartOnce(periods[i]);
  }
  ASSERT_TRUE(PumpUntil([&] { return fired.size() == 5; }));
  EXPECT_EQ(fired, (std::vector<int>{4, 1, 3, 2, 0}));
  for (const auto& timer : timers) EXPECT_FALSE(timer->IsRunning());
}

TEST(MonotonicTimer, APeriodicTimerTellsItsOwnerUntilStopped) {
  wxEvtHandler owner;
  int ticks = 0;
  owner.Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
    EXPECT_EQ(event.GetId(), 5);
    ++ticks;
  });
  wxTimer timer(&owner, 5);
  timer.Start(10);
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  EXPECT_TRUE(timer.IsRunning());
  timer.Stop();
  const int stoppedAt = ticks;
  PumpFor(60ms);
  EXPECT_EQ(ticks, stoppedAt);
}

// Both are due when the loop next looks: the first one's handler stops or
// deletes the second, which then never fires.
TEST(MonotonicTimer, AHandlerMayStopOrDeleteAnotherDueTimer) {
  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "deleted" : "stopped");
    int secondFired = 0;
    bool firstFired = false;
    auto second = std::make_unique<CCalling>([&] { ++secondFired; });
    CCalling first([&] {
      firstFired = true;
      if (remove) {
        second.reset();
      } else {
        second->Stop();
      }
    });
    first.StartOnce(5);
    second->StartOnce(10);
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(PumpUntil([&] { return firstFired; }));
    PumpFor(40ms);
    EXPECT_EQ(secondFired, 0);
  }
}

}  // namespace
}  // namespace Drovik::Clock
