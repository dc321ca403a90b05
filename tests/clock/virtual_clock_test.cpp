// The driven clock of the tests and the fuzzers: tasks run in the order of
// their deadlines, then of their setting; a task may cancel, set or pause;
// and the toolkit's timers and the test pump run on it.
#include "clock/virtual_clock.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/timer.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/event_recorder.h"

namespace Drovik::Clock {
namespace {

using namespace std::chrono_literals;
using Test::PumpFor;
using Test::PumpUntil;

// What a task does when it runs, besides being recorded.
struct Step {
  std::string name;
  std::chrono::milliseconds delay;
  std::string cancels{};                  // a task set before it
  std::chrono::milliseconds pauses{0};    // the clock, before it returns
  std::string sets{};                     // a task of this name...
  std::chrono::milliseconds setDelay{0};  // ...this long after it runs
};

struct Ran {
  std::string name;
  long ms;  // when, from the start
  bool operator==(const Ran& other) const { return name == other.name && ms == other.ms; }
};

std::ostream& operator<<(std::ostream& out, const Ran& ran) {
  return out << ran.name << "@" << ran.ms;
}

TEST(VirtualClock, RunsTasksByDeadlineThenBySettingWhateverTheyDo) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<Ran> ran;
  };
  const Case cases[] = {
      {"equal deadlines keep the order they were set in",
       {{"a", 20ms}, {"b", 10ms}, {"c", 20ms}, {"d", 10ms}, {"e", 0ms}},
       {{"e", 0}, {"b", 10}, {"d", 10}, {"a", 20}, {"c", 20}}},
      {"a task cancelled by another due at the same time never runs",
       {{"a", 10ms, "b"}, {"b", 10ms}, {"c", 10ms}},
       {{"a", 0 + 10}, {"c", 10}}},
      {"a task cancelled by an earlier one never runs",
       {{"late", 30ms}, {"early", 5ms, "late"}},
       {{"early", 5}}},
      {"a task set while others are due runs after them, even with no delay",
       {{"a", 10ms, "", 0ms, "now", 0ms}, {"b", 10ms}},
       {{"a", 10}, {"b", 10}, {"now", 10}}},
      {"a pause holds tasks that fall due during it until it ends",
       {{"a", 10ms, "", 50ms}, {"b", 20ms}, {"c", 100ms}},
       {{"a", 10}, {"b", 60}, {"c", 100}}},
      {"a pause during a pause: the second starts where the first ended",
       {{"a", 10ms, "", 30ms}, {"b", 15ms, "", 30ms}, {"c", 20ms}},
       {{"a", 10}, {"b", 40}, {"c", 70}}},
      {"a task set during a pause counts from the pause's end",
       {{"a", 10ms, "", 40ms, "later", 5ms}, {"b", 30ms}},
       {{"a", 10}, {"b", 50}, {"later", 55}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVirtualClock clock;
    const Time start = clock.Now();
    std::vector<Ran> ran;
    std::map<std::string, TaskKey> keys;
    std::function<void(const Step&)> set = [&](const Step& step) {
      clock.After(
          step.delay,
          [&, step] {
            ran.push_back(
                {step.name, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  clock.Now() - start)
                                                  .count())});
            if (!step.cancels.empty()) clock.Cancel(keys.at(step.cancels));
            if (step.pauses.count() > 0) clock.Pause(step.pauses);
            if (!step.sets.empty()) set(Step{step.sets, step.setDelay});
          },
          keys[step.name]);
    };
    for (const Step& step : c.steps) set(step);
    while (clock.RunNext(Time::max())) {
    }
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(clock.NextDeadline(), Time::max());
  }
}

TEST(VirtualClock, RunsNothingPastTheHorizonAndNeverGoesBack) {
  CVirtualClock clock;
  const Time start = clock.Now();
  int ran = 0;
  TaskKey key;
  clock.After(
      100ms, [&] { ++ran; }, key);
  EXPECT_FALSE(clock.RunNext(start + 99ms));
  EXPECT_EQ(clock.Now(), start);
  clock.Pause(150ms);
  EXPECT_TRUE(clock.RunNext(start + 100ms));  // overdue: it runs, and the clock stays
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(clock.Now(), start + 150ms);
  clock.MoveTo(start);
  EXPECT_EQ(clock.Now(), start + 150ms);
}

// The programs' timers, and the clock read by what they time, while the
// test's clock is in force: twenty seconds pass in a moment of the machine's.
TEST(VirtualClock, TheToolkitsTimersAndThePumpRunOnIt) {
  CVirtualClock clock;
  const CUseClock use(clock);
  const Time start = Now();
  wxEvtHandler owner;
  std::vector<std::pair<int, Duration>> fired;
  owner.Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
    fired.push_back({event.GetId(), Now() - start});
  });
  wxTimer timeout(&owner, 1), tick(&owner, 2);
  timeout.StartOnce(20000);
  tick.Start(7500);
  const auto real = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil([&] { return !timeout.IsRunning(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - real, 10s);
  const std::vector<std::pair<int, Duration>> expected = {{2, 7500ms}, {2, 15000ms}, {1, 20000ms}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(Now() - start, 20000ms);
  tick.Stop();
  PumpFor(60s);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_EQ(Now() - start, 80000ms);
}

// Whatever the loop already has to do goes before the clock moves: an answer
// waiting when a time-out falls due is handled first.
TEST(VirtualClock, TheLoopsOwnWorkGoesBeforeTheNextDeadline) {
  CVirtualClock clock;
  const CUseClock use(clock);
  std::vector<std::string> order;
  wxEvtHandler handler;
  wxTimer timeout(&handler);
  handler.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { order.push_back("time-out"); });
  timeout.StartOnce(1);
  handler.CallAfter([&] {
    order.push_back("answer");
    handler.CallAfter([&] { order.push_back("what the answer set off"); });
  });
  ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"answer", "what the answer set off", "time-out"}));
}

}  // namespace
}  // namespace Drovik::Clock
