// The progress meter: each phase's share of the bar follows its weight, and
// what is shown is the overall percentage truncated towards zero.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/progress_recorder.h"
#include "update/progress_meter.h"

namespace {

using Drovik::Test::CProgressRecorder;

// The phases of the built-in image: erasing the OS (an eighth of its size),
// sending it, sending the 2-byte data section.
void AddBuiltInPhases(CProgressMeter& meter) {
  meter.AddPhase(652248 / 8);
  meter.AddPhase(652248);
  meter.AddPhase(2);
}

TEST(ProgressMeter, BuiltInImageMilestones) {
  CProgressRecorder bar;
  CProgressMeter meter(&bar);
  AddBuiltInPhases(meter);
  EXPECT_EQ(meter.Report(0), 0.0);
  // 81,531 of 733,781 weight units.
  EXPECT_NEAR(meter.Report(100), 11.11108, 1e-5);
  meter.NextPhase();
  EXPECT_NEAR(meter.Report(50), 11.11108 + 88.88865 / 2, 1e-4);
  EXPECT_NEAR(meter.Report(100), 99.99973, 1e-5);
  meter.NextPhase();
  meter.Report(0);
  EXPECT_EQ(meter.Report(100), 100.0);
  EXPECT_EQ(bar.Progress(), (std::vector<int>{0, 11, 55, 99, 99, 100}));
}

TEST(ProgressMeter, SharesFollowTheWeights) {
  struct Case {
    std::vector<uint32_t> weights;
    int phase;
    double percent;
    int shown;
  };
  const Case cases[] = {
      {{1, 1}, 0, 50, 25},
      {{1, 1}, 1, 50, 75},
      {{1, 3}, 1, 100, 100},
      {{1, 3}, 1, 0, 25},
      {{0, 5}, 1, 10, 10},   // a phase of no weight takes no room
      {{3}, 0, 33.99, 33},   // truncated, not rounded
      {{1, 2}, 0, 100, 33},  // 33.33...
      {{4000000000u, 4000000000u, 4000000000u, 4000000000u}, 2, 100, 75},  // past 32 bits
  };
  for (const Case& c : cases) {
    CProgressRecorder bar;
    CProgressMeter meter(&bar);
    for (uint32_t weight : c.weights) meter.AddPhase(weight);
    for (int i = 0; i < c.phase; ++i) meter.NextPhase();
    meter.Report(c.percent);
    EXPECT_EQ(bar.Progress(), std::vector<int>{c.shown})
        << "phase " << c.phase << " at " << c.percent << " of " << c.weights.size() << " phases";
  }
}

// Without any weight, and past the last phase, there is no share to show: the
// bar stays where it was.
TEST(ProgressMeter, NothingToPlaceLeavesTheBar) {
  CProgressRecorder bar;
  CProgressMeter meter(&bar);
  EXPECT_EQ(meter.Report(50), 0.0);  // no phase at all
  meter.AddPhase(0);
  meter.AddPhase(0);
  meter.Report(100);
  meter.NextPhase();
  meter.Report(100);
  EXPECT_TRUE(bar.Progress().empty());

  meter.Reset();
  meter.AddPhase(10);
  meter.Report(100);
  meter.NextPhase();
  meter.Report(0);
  EXPECT_EQ(bar.Progress(), std::vector<int>{100});
}

TEST(ProgressMeter, CountsAtMost128Phases) {
  CProgressRecorder bar;
  CProgressMeter meter(&bar);
  for (int i = 0; i < 130; ++i) meter.AddPhase(1);
  EXPECT_EQ(meter.GetCount(), 128);
  for (int i = 0; i < 127; ++i) meter.NextPhase();
  meter.Report(100);
  meter.NextPhase();
  meter.Report(100);
  EXPECT_EQ(bar.Progress(), std::vector<int>{100});
}

TEST(ProgressMeter, ResetStartsANewTable) {
  CProgressRecorder bar;
  CProgressMeter meter(&bar);
  meter.AddPhase(1);
  meter.AddPhase(1);
  meter.NextPhase();
  meter.Report(0);
  meter.Reset();
  EXPECT_EQ(meter.GetCount(), 0);
  EXPECT_EQ(meter.GetCurrent(), 0);
  meter.AddPhase(1);
  meter.AddPhase(3);
  meter.Report(100);
  EXPECT_EQ(bar.Progress(), (std::vector<int>{50, 25}));
}

}  // namespace
