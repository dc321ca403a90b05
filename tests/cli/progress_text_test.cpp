// How the bar words the phase, the rate and the time left: a table each.
#include "update/progress_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "cli/console_progress.h"
#include "cli/log_line.h"

namespace Drovik::Cli {
namespace {

// The rate in bytes, kilobytes or megabytes a second; the time left in
// whole seconds, rounded up.
TEST(ProgressText, SaysTheFiguresAsTheBarShowsThem) {
  // say points at RateText or TimeLeftText. The unit is chosen after rounding: 999.6 rounds to
  // 1000 and reads "1.0 kB/s", and 999960 likewise reads "1.0 MB/s". Time left is rounded up and
  // never goes below zero: 0.2 reads "0:01", 59.5 becomes 60 and reads "1:00", and 3599.5 becomes
  // 3600 and gains an hours field.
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

// The percentage never appears in the tail. A rate follows the phase when present, then a time
// left, rounded up: 295.2 seconds reads "4:56".
TEST(ProgressText, FollowsThePercentageWithThePhaseAndTheFiguresThereAre) {
  const struct {
    UpdatePhase phase;
    int percent;
    std::optional<double> rate;
    std::optional<double> left;
    const char* tail;
  } cases[] = {
      {UpdatePhase::kConnecting, -1, {}, {}, "connecting"},
      {UpdatePhase::kRebooting, -1, {}, {}, "rebooting"},
      {UpdatePhase::kErasing, 3, {}, {}, "erasing"},
      {UpdatePhase::kSending, 12, {}, {}, "sending"},
      {UpdatePhase::kSending, 12, 850.0, {}, "sending, 850 B/s"},
      {UpdatePhase::kSending, 40, 2857.1, 295.2, "sending, 2.9 kB/s, 4:56 left"},
      {UpdatePhase::kSending, 98, 1.26e6, 0.2, "sending, 1.3 MB/s, 0:01 left"},
      {UpdatePhase::kRestarting, 100, {}, {}, "restarting"},
      {UpdatePhase::kVerifying, 100, {}, {}, "verifying"},
      {UpdatePhase::kDone, 100, {}, {}, "done"},
      {UpdatePhase::kFailed, 40, {}, {}, "failed"},
  };
  for (const auto& c : cases) {
    // The snapshot is filled by hand, so ProgressTail is checked apart from CConsoleProgress.
    UpdateSnapshot snapshot;
    snapshot.phase = c.phase;
    snapshot.percent = c.percent;
    snapshot.bytesPerSecond = c.rate;
    snapshot.secondsLeft = c.left;
    EXPECT_EQ(ProgressTail(snapshot), c.tail);
  }
}

// The texts that used to open a step move no phase any more: only the facts
// do, so that a text changed or translated cannot stop the bar.
TEST(ProgressText, LeavesThePhaseToTheFactsWhateverTheTexts) {
  const struct {
    UpdatePhase before;
    const char* text;
  } cases[] = {
      {UpdatePhase::kConnecting, "Your current OS is v1.20."},
      {UpdatePhase::kConnecting, "Rebooting to update mode..."},
      {UpdatePhase::kConnecting, "Freeing space..."},
      {UpdatePhase::kRebooting, "Freeing space..."},
      {UpdatePhase::kErasing, "Sending update..."},
      {UpdatePhase::kSending, "Freeing space..."},
      {UpdatePhase::kSending, "ERROR: Timeout: No reply from drum. Please try again."},
      {UpdatePhase::kSending, "Restarting..."},
      {UpdatePhase::kRestarting, "Waiting for reboot to complete..."},
      {UpdatePhase::kVerifying, "Update completed successfully."},
  };
  // Each case sets the phase through a fact, then feeds its text as both a message and a status.
  // The logged progress must still name only the phase set before the text.
  for (const auto& c : cases) {
    std::ostringstream out;
    CConsoleProgress progress(out, false);
    UpdateFacts facts;
    facts.phase = c.before;
    progress.OnUpdateFact(UpdateFact::kPhase, facts);
    progress.ShowMessage(c.text);
    progress.SetStatus(c.text);
    EXPECT_EQ(LogProgress(progress.Snapshot()), PhaseName(c.before)) << c.text;
  }
}

}  // namespace
}  // namespace Drovik::Cli
