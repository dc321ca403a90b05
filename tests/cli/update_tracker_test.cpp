// The image's bytes behind a percentage, and the phase, rate and time left
// followed through an update's texts and percentages at given times.
#include "cli/update_tracker.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "tests/cli/fed_clock.h"

namespace Drovik::Cli {
namespace {

using Test::CFedClock;

// A code section of 16,000 bytes, erased first, and a data section of 2,000:
// the bar gives erasing 0 to 10 %, the code 10 to 90 %, the data 90 to 100 %.
const CSendPlan kCodeAndData({{true, 16000}, {false, 2000}});

TEST(SendPlan, ReadsTheBytesAcknowledgedOffThePercentage) {
  const struct {
    int percent;
    double bytes;
  } cases[] = {
      {0, 0},       {5, 0},       {10, 0},     {11, 200},
      {50, 8000},   {89, 15800},  {90, 16000}, {95, 16000 + 1000},
      {100, 18000}, {120, 18000},
  };
  EXPECT_EQ(kCodeAndData.TotalBytes(), 18000u);
  for (const auto& c : cases) {
    EXPECT_NEAR(kCodeAndData.BytesAt(c.percent), c.bytes, 1e-6) << c.percent;
  }
}

// Big-endian words: type, version, build, address, size; unused entries all
// ones.
std::vector<uint8_t> Image(const std::vector<std::array<uint32_t, 5>>& entries) {
  std::vector<uint8_t> image(CImageHeader::kHeaderSize, 0xFF);
  uint32_t bytes = 0;
  for (size_t entry = 0; entry < entries.size(); ++entry) {
    for (size_t word = 0; word < 5; ++word) {
      for (size_t byte = 0; byte < 4; ++byte) {
        image[entry * 20 + word * 4 + byte] =
            static_cast<uint8_t>(entries[entry][word] >> (24 - 8 * byte));
      }
    }
    bytes += entries[entry][4];
  }
  image.resize(image.size() + bytes);
  return image;
}

TEST(SendPlan, WeighsAnImageAsTheTransferDoes) {
  const std::vector<uint8_t> codeAndData =
      Image({{1, 0x124, 101, 0x10000, 16000}, {2, 0x124, 101, 0, 2000}});
  const CSendPlan plan(CImageHeader(codeAndData.data(), static_cast<uint32_t>(codeAndData.size())));
  EXPECT_EQ(plan.TotalBytes(), 18000u);
  for (int percent = 0; percent <= 100; ++percent) {
    EXPECT_NEAR(plan.BytesAt(percent), kCodeAndData.BytesAt(percent), 1e-6) << percent;
  }
  // A data section first is erased all the same.
  const std::vector<uint8_t> dataFirst = Image({{2, 0x124, 101, 0, 8000}});
  const CSendPlan erased(CImageHeader(dataFirst.data(), static_cast<uint32_t>(dataFirst.size())));
  EXPECT_NEAR(erased.BytesAt(50), (50 - 100.0 / 9) / (800 / 9.0) * 8000, 1e-6);

  const std::vector<uint8_t> broken(40, 0);
  EXPECT_EQ(CSendPlan(CImageHeader(broken.data(), 40)).TotalBytes(), 0u);
  EXPECT_EQ(CSendPlan().BytesAt(50), 0);
}

// A text shown, or a percentage, at a time in seconds.
struct Step {
  double at;
  std::variant<const char*, int> said;
};

struct TrackCase {
  const char* what;
  std::vector<Step> steps;
  UpdatePhase phase;
  int percent;
  std::optional<double> bytesPerSecond;
  std::optional<double> secondsLeft;
};

// 100,000 bytes sent without erasing: a percent is 1,000 bytes.
const TrackCase kTrackCases[] = {
    {"nothing yet", {}, UpdatePhase::kConnecting, -1, {}, {}},
    {"versions read", {{0, "Your current OS is v1.20."}}, UpdatePhase::kConnecting, -1, {}, {}},
    {"rebooting", {{1, "Rebooting to update mode..."}}, UpdatePhase::kRebooting, -1, {}, {}},
    {"erasing has no rate", {{1, "Freeing space..."}, {2, 3}}, UpdatePhase::kErasing, 3, {}, {}},
    {"sending begun, nothing acknowledged",
     {{10, "Sending update..."}, {11, 0}},
     UpdatePhase::kSending,
     0,
     {},
     {}},
    {"under 5 %: the rate alone",
     {{10, "Sending update..."}, {12, 4}},
     UpdatePhase::kSending,
     4,
     2000,
     {}},
    {"5 %: the time left too",
     {{10, "Sending update..."}, {12, 4}, {12.5, 5}},
     UpdatePhase::kSending,
     5,
     2000,
     47.5},
    {"half way", {{10, "Sending update..."}, {20, 50}}, UpdatePhase::kSending, 50, 5000, 10},
    {"a second section's erasing does not count",
     {{0, "Sending update..."},
      {10, 20},
      {10, "Freeing space..."},
      {30, "Sending update..."},
      {40, 40}},
     UpdatePhase::kSending,
     40,
     2000,
     30},
    {"a text while sending keeps the figures",
     {{10, "Sending update..."}, {20, 50}, {21, "Sending update..."}},
     UpdatePhase::kSending,
     50,
     5000,
     10},
    {"restarting drops them",
     {{10, "Sending update..."}, {20, 100}, {21, "Restarting..."}},
     UpdatePhase::kRestarting,
     100,
     {},
     {}},
    {"verifying",
     {{21, "Restarting..."}, {22, "Waiting for reboot to complete..."}},
     UpdatePhase::kVerifying,
     -1,
     {},
     {}},
    {"done",
     {{22, "Waiting for reboot to complete..."}, {25, "Update completed successfully."}, {25, 100}},
     UpdatePhase::kDone,
     100,
     {},
     {}},
};

TEST(UpdateTracker, FollowsThePhaseAndTheFiguresAtTheTimesGiven) {
  for (const TrackCase& c : kTrackCases) {
    SCOPED_TRACE(c.what);
    CUpdateTracker tracker;
    tracker.SetPlan(CSendPlan({{false, 100000}}));
    for (const Step& step : c.steps) {
      const auto at = CFedClock::At(step.at);
      if (const auto* text = std::get_if<const char*>(&step.said)) {
        tracker.Text(*text, at);
      } else {
        tracker.Percent(std::get<int>(step.said), at);
      }
    }
    const UpdateSnapshot& now = tracker.Snapshot();
    EXPECT_EQ(now.phase, c.phase);
    EXPECT_EQ(now.percent, c.percent);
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

TEST(UpdateTracker, HasNoRateWithoutAnImage) {
  CUpdateTracker tracker;
  tracker.Text("Sending update...", CFedClock::At(10));
  tracker.Percent(50, CFedClock::At(20));
  EXPECT_EQ(tracker.Snapshot().phase, UpdatePhase::kSending);
  EXPECT_EQ(tracker.Snapshot().percent, 50);
  EXPECT_FALSE(tracker.Snapshot().bytesPerSecond);
  EXPECT_FALSE(tracker.Snapshot().secondsLeft);
}

}  // namespace
}  // namespace Drovik::Cli
