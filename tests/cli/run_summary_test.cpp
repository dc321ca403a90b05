// The line every run ends with, for each way a run can end.
#include "cli/run_summary.h"

#include <gtest/gtest.h>

namespace Drovik::Cli {
namespace {

// Builds facts for a drum that reported os (empty when unknown) and mode. The image is always
// v1.24 build 134, with done of total bytes acknowledged.
UpdateFacts Facts(std::optional<DrumVersion> os, uint32_t mode, uint64_t done, uint64_t total) {
  UpdateFacts facts;
  facts.image = DrumVersion{124, 134};
  DrumState drum;
  drum.os = os;
  drum.mode = mode;
  facts.before = drum;
  facts.bytesDone = done;
  facts.bytesTotal = total;
  return facts;
}

TEST(RunSummary, SaysWhatWasDoneToTheDrum) {
  UpdateFacts updated = Facts(DrumVersion{120, 96}, 0, 652250, 652250);
  updated.after = DrumVersion{124, 134};
  // Mode 4 with the same version makes the line start from update mode instead of from v1.20.
  UpdateFacts fromUpdateMode = Facts(DrumVersion{120, 96}, 4, 652250, 652250);
  fromUpdateMode.after = DrumVersion{124, 134};
  UpdateFacts timedOut = Facts(DrumVersion{120, 96}, 0, 104000, 652250);
  timedOut.failure = UpdateFailure::kTimeout;
  UpdateFacts wrong = Facts(DrumVersion{120, 96}, 0, 652250, 652250);
  wrong.failure = UpdateFailure::kWrongVersion;
  wrong.after = DrumVersion{123, 5};
  // Default facts know nothing of the drum, so the line says nothing was written and gives no byte
  // count.
  UpdateFacts unread;
  // A rate of 17100 reads "17.1 kB/s". A failure names its kind in brackets and the last active
  // phase, gives "done of total" only when fewer bytes were acknowledged, and adds the trace path
  // only when one is set.
  const struct {
    const char* what;
    RunEnd end;
    UpdateFacts facts;
    UpdatePhase lastActive;
    std::optional<double> rate;
    const char* signal;
    const char* trace;
    const char* line;
  } cases[] = {
      {"updated", RunEnd::kUpdated, updated, UpdatePhase::kDone, 17100, "", "",
       "Updated the drum from v1.20 (build 96) to v1.24 (build 134) in 38.2 s: 652,250 bytes at "
       "17.1 kB/s, verified."},
      {"an interrupted update finished", RunEnd::kUpdated, fromUpdateMode, UpdatePhase::kDone,
       17100, "", "",
       "Updated the drum from update mode to v1.24 (build 134) in 38.2 s: 652,250 bytes at "
       "17.1 kB/s, verified."},
      {"up to date",
       RunEnd::kUpToDate,
       Facts(DrumVersion{124, 134}, 0, 0, 0),
       UpdatePhase::kConnecting,
       {},
       "",
       "",
       "The drum already runs v1.24 (build 134)."},
      {"declined",
       RunEnd::kDeclined,
       Facts(DrumVersion{120, 96}, 0, 0, 0),
       UpdatePhase::kConnecting,
       {},
       "",
       "",
       "Not updated: the drum still runs v1.20 (build 96)."},
      {"declined in update mode",
       RunEnd::kDeclined,
       Facts({}, 4, 0, 0),
       UpdatePhase::kConnecting,
       {},
       "",
       "",
       "Not updated: the drum still waits in update mode."},
      {"timed out mid-write", RunEnd::kFailed, timedOut, UpdatePhase::kSending, 17100, "",
       "/s/update.trace",
       "The update failed (timeout) while sending after 38.2 s: 104,000 of 652,250 bytes at "
       "17.1 kB/s acknowledged; the drum has no working OS until an update finishes: run "
       "drovik-update again. Trace: /s/update.trace"},
      {"the wrong version after",
       RunEnd::kFailed,
       wrong,
       UpdatePhase::kVerifying,
       {},
       "",
       "",
       "The update failed (wrong-version) while verifying after 38.2 s: 652,250 bytes "
       "acknowledged; the image was written, but the drum did not confirm it."},
      {"never reached the drum",
       RunEnd::kFailed,
       unread,
       UpdatePhase::kConnecting,
       {},
       "",
       "",
       "The update failed while connecting after 38.2 s; nothing was written to the drum."},
      {"stopped while rebooting",
       RunEnd::kInterrupted,
       Facts(DrumVersion{120, 96}, 0, 0, 0),
       UpdatePhase::kRebooting,
       {},
       "SIGTERM",
       "",
       "Stopped by SIGTERM while rebooting after 38.2 s; nothing was written; the drum may wait "
       "in update mode."},
  };
  for (const auto& c : cases) {
    RunSummary summary;
    summary.end = c.end;
    summary.facts = c.facts;
    summary.lastActive = c.lastActive;
    // The duration is fixed, so every line reads "in 38.2 s" or "after 38.2 s".
    summary.seconds = 38.2;
    summary.bytesPerSecond = c.rate;
    summary.signal = c.signal;
    summary.trace = c.trace;
    EXPECT_EQ(SummaryLine(summary), c.line) << c.what;
  }
}

TEST(RunSummary, WordsVersionsAndNumbersAsPeopleReadThem) {
  // The major number is the value divided by 100 and the minor is the remainder padded to two
  // digits: 105 gives v1.05 and 1000 gives 10.00.
  EXPECT_EQ(VersionText({124, 134}), "v1.24 (build 134)");
  EXPECT_EQ(VersionText({105, 7}), "v1.05 (build 7)");
  EXPECT_EQ(VersionNumber(1000), "10.00");
  const struct {
    uint64_t number;
    const char* text;
  } numbers[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {652250, "652,250"}, {1234567, "1,234,567"}};
  for (const auto& n : numbers) EXPECT_EQ(GroupedNumber(n.number), n.text);
}

}  // namespace
}  // namespace Drovik::Cli
