// How the bar words the phase, the rate and the time left: a table each.
#include "cli/progress_text.h"

#include <gtest/gtest.h>

namespace Drovik::Cli {
namespace {

// The rate in bytes, kilobytes or megabytes a second; the time left in
// whole seconds, rounded up.
TEST(ProgressText, SaysTheFiguresAsTheBarShowsThem) {
  const struct {
    std::string (*say)(double);
    double value;
    const char* text;
  } cases[] = {
      {RateText, 0, "0 B/s"},
      {RateText, 850, "850 B/s"},
      {RateText, 999.4, "999 B/s"},
      {RateText, 999.6, "1.0 kB/s"},
      {RateText, 2857.1, "2.9 kB/s"},
      {RateText, 64000, "64.0 kB/s"},
      {RateText, 999940, "999.9 kB/s"},
      {RateText, 999960, "1.0 MB/s"},
      {RateText, 1.26e6, "1.3 MB/s"},
      {RateText, 31.25e6, "31.2 MB/s"},
      {TimeLeftText, -3, "0:00 left"},
      {TimeLeftText, 0, "0:00 left"},
      {TimeLeftText, 0.2, "0:01 left"},
      {TimeLeftText, 47.5, "0:48 left"},
      {TimeLeftText, 59.5, "1:00 left"},
      {TimeLeftText, 295, "4:55 left"},
      {TimeLeftText, 599.01, "10:00 left"},
      {TimeLeftText, 3599.5, "1:00:00 left"},
      {TimeLeftText, 3723, "1:02:03 left"},
      {TimeLeftText, 36000, "10:00:00 left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.say(c.value), c.text) << c.value;
  }
}

TEST(ProgressText, FollowsThePercentageWithThePhaseAndTheFiguresThereAre) {
  const struct {
    UpdateSnapshot snapshot;
    const char* tail;
  } cases[] = {
      {{UpdatePhase::kConnecting, -1, {}, {}}, "connecting"},
      {{UpdatePhase::kRebooting, -1, {}, {}}, "rebooting"},
      {{UpdatePhase::kErasing, 3, {}, {}}, "erasing"},
      {{UpdatePhase::kSending, 12, {}, {}}, "sending"},
      {{UpdatePhase::kSending, 12, 850.0, {}}, "sending, 850 B/s"},
      {{UpdatePhase::kSending, 40, 2857.1, 295.2}, "sending, 2.9 kB/s, 4:56 left"},
      {{UpdatePhase::kSending, 98, 1.26e6, 0.2}, "sending, 1.3 MB/s, 0:01 left"},
      {{UpdatePhase::kRestarting, 100, {}, {}}, "restarting"},
      {{UpdatePhase::kVerifying, 100, {}, {}}, "verifying"},
      {{UpdatePhase::kDone, 100, {}, {}}, "done"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressTail(c.snapshot), c.tail);
  }
}

TEST(ProgressText, TakesThePhaseFromTheTextsThatOpenAStep) {
  const struct {
    UpdatePhase before;
    const char* text;
    UpdatePhase after;
  } cases[] = {
      {UpdatePhase::kConnecting, "Your current OS is v1.20.", UpdatePhase::kConnecting},
      {UpdatePhase::kConnecting, "Rebooting to update mode...", UpdatePhase::kRebooting},
      {UpdatePhase::kConnecting, "Freeing space...", UpdatePhase::kErasing},
      {UpdatePhase::kRebooting, "Freeing space...", UpdatePhase::kErasing},
      {UpdatePhase::kErasing, "Sending update...", UpdatePhase::kSending},
      {UpdatePhase::kSending, "Freeing space...", UpdatePhase::kErasing},
      {UpdatePhase::kSending, "Sending update...", UpdatePhase::kSending},
      {UpdatePhase::kSending, "ERROR: Timeout: No reply from drum. Please try again.",
       UpdatePhase::kSending},
      {UpdatePhase::kSending, "Restarting...", UpdatePhase::kRestarting},
      {UpdatePhase::kRestarting, "Waiting for reboot to complete...", UpdatePhase::kVerifying},
      {UpdatePhase::kVerifying, "Waiting for reboot to complete...", UpdatePhase::kVerifying},
      {UpdatePhase::kVerifying, "Update completed successfully.", UpdatePhase::kDone},
      {UpdatePhase::kErasing, "sending update...", UpdatePhase::kErasing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PhaseAfter(c.before, c.text), c.after) << c.text;
  }
}

}  // namespace
}  // namespace Drovik::Cli
