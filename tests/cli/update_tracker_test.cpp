// The phase, the bytes, the rate and the time left followed through an
// update's facts and percentages at given times.
#include "update/update_tracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/cli/fed_clock.h"

namespace Drovik::Cli {
namespace {

using Test::CFedClock;

// A fact at a time in seconds: a phase entered, bytes acknowledged, or (with
// neither) the window's percentage.
struct Step {
  double at;
  std::optional<UpdatePhase> phase;
  std::optional<uint64_t> bytes;
  int percent = -1;
};

Step Phase(double at, UpdatePhase phase) {
  return {at, phase, {}};
}
Step Bytes(double at, uint64_t bytes) {
  return {at, {}, bytes};
}
Step Percent(double at, int percent) {
  return {at, {}, {}, percent};
}

// Feeds the steps to a tracker, for an image of total bytes.
CUpdateTracker Track(const std::vector<Step>& steps, uint64_t total) {
  CUpdateTracker tracker;
  UpdateFacts facts;
  facts.bytesTotal = total;
  for (const Step& step : steps) {
    const auto at = CFedClock::At(step.at);
    if (step.phase) {
      facts.phase = *step.phase;
      tracker.Fact(UpdateFact::kPhase, facts, at);
    } else if (step.bytes) {
      facts.bytesDone = *step.bytes;
      tracker.Fact(UpdateFact::kSent, facts, at);
    } else {
      tracker.Percent(step.percent);
    }
  }
  return tracker;
}

// The bytes are the driver's own count, whatever the percentage says: the
// erasing's share of the bar no longer has to be taken out of it.
TEST(UpdateTracker, TakesTheBytesFromTheFactsNotThePercentage) {
  const struct {
    int percent;
    uint64_t bytes;
  } cases[] = {{0, 0}, {11, 200}, {50, 8000}, {90, 16000}, {100, 18000}};
  for (const auto& c : cases) {
    const CUpdateTracker tracker =
        Track({Phase(0, UpdatePhase::kSending), Bytes(1, c.bytes), Percent(1, c.percent)}, 18000);
    EXPECT_EQ(tracker.Snapshot().bytesDone, c.bytes) << c.percent;
    EXPECT_EQ(tracker.Snapshot().bytesTotal, 18000u);
    EXPECT_EQ(tracker.Snapshot().percent, c.percent);
  }
}

// Every second of sending acknowledges 2,000 bytes; the rate is over the
// last five seconds, so a pause between sections, or a slow start, fades.
TEST(UpdateTracker, FollowsThePhaseAndTheFiguresAtTheTimesGiven) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    UpdatePhase phase;
    std::optional<double> bytesPerSecond;
    std::optional<double> secondsLeft;
  } cases[] = {
      {"nothing yet", {}, UpdatePhase::kConnecting, {}, {}},
      {"rebooting", {Phase(1, UpdatePhase::kRebooting)}, UpdatePhase::kRebooting, {}, {}},
      {"erasing has no rate",
       {Phase(1, UpdatePhase::kErasing), Percent(2, 3)},
       UpdatePhase::kErasing,
       {},
       {}},
      {"sending begun, nothing acknowledged",
       {Phase(10, UpdatePhase::kSending), Bytes(10, 0)},
       UpdatePhase::kSending,
       {},
       {}},
      {"under 5 %: the rate alone",
       {Phase(10, UpdatePhase::kSending), Bytes(10, 0), Bytes(12, 4000)},
       UpdatePhase::kSending,
       2000,
       {}},
      {"5 %: the time left too",
       {Phase(10, UpdatePhase::kSending), Bytes(10, 0), Bytes(12, 4000), Bytes(12.5, 5000)},
       UpdatePhase::kSending,
       2000,
       47.5},
      {"a second section's erasing does not count",
       {Phase(0, UpdatePhase::kSending), Bytes(0, 0), Bytes(10, 20000),
        Phase(10, UpdatePhase::kErasing), Phase(30, UpdatePhase::kSending), Bytes(30, 20000),
        Bytes(40, 40000)},
       UpdatePhase::kSending,
       2000,
       30},
      {"restarting drops the figures",
       {Phase(10, UpdatePhase::kSending), Bytes(10, 0), Bytes(20, 100000),
        Phase(21, UpdatePhase::kRestarting)},
       UpdatePhase::kRestarting,
       {},
       {}},
      {"failed drops them too",
       {Phase(10, UpdatePhase::kSending), Bytes(10, 0), Bytes(20, 20000),
        Phase(21, UpdatePhase::kFailed)},
       UpdatePhase::kFailed,
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const UpdateSnapshot now = Track(c.steps, 100000).Snapshot();
    EXPECT_EQ(now.phase, c.phase);
    ASSERT_EQ(now.bytesPerSecond.has_value(), c.bytesPerSecond.has_value());
    if (c.bytesPerSecond) {
      EXPECT_NEAR(*now.bytesPerSecond, *c.bytesPerSecond, 1e-6);
    }
    ASSERT_EQ(now.secondsLeft.has_value(), c.secondsLeft.has_value());
    if (c.secondsLeft) {
      EXPECT_NEAR(*now.secondsLeft, *c.secondsLeft, 1e-6);
    }
  }
}

// The summary's rate: every second spent sending, none spent erasing or
// waiting; the phase before a failure is where it failed.
TEST(UpdateTracker, AveragesTheRateOverTheTimeSpentSendingAndKeepsWhereItFailed) {
  const CUpdateTracker tracker =
      Track({Phase(0, UpdatePhase::kErasing), Phase(5, UpdatePhase::kSending), Bytes(5, 0),
             Bytes(15, 20000), Phase(15, UpdatePhase::kErasing), Phase(45, UpdatePhase::kSending),
             Bytes(50, 30000), Phase(50, UpdatePhase::kFailed)},
            100000);
  ASSERT_TRUE(tracker.AverageRate(CFedClock::At(60)).has_value());
  EXPECT_NEAR(*tracker.AverageRate(CFedClock::At(60)), 30000 / 15.0, 1e-6);
  EXPECT_EQ(tracker.Snapshot().lastActive, UpdatePhase::kSending);
  EXPECT_FALSE(Track({Phase(0, UpdatePhase::kSending)}, 100).AverageRate(CFedClock::At(9)));
}

TEST(UpdateTracker, HasNoRateWithoutAnImage) {
  const UpdateSnapshot now =
      Track({Phase(10, UpdatePhase::kSending), Percent(20, 50)}, 0).Snapshot();
  EXPECT_EQ(now.phase, UpdatePhase::kSending);
  EXPECT_EQ(now.percent, 50);
  EXPECT_FALSE(now.bytesPerSecond);
  EXPECT_FALSE(now.secondsLeft);
}

}  // namespace
}  // namespace Drovik::Cli
