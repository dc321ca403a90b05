// The updater's output for scripts: one JSON object a line.
#include "cli/json_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "tests/cli/facts_feed.h"
#include "tests/cli/fed_clock.h"

namespace Drovik::Cli {
namespace {

using Test::CFactsFeed;
using Test::CFedClock;
using Test::ShowAWholeUpdate;

using nlohmann::json;

// json::parse throws on a line that is not JSON, and that fails the test.
std::vector<json> Objects(const std::string& output) {
  std::vector<json> objects;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) objects.push_back(json::parse(line));
  return objects;
}

// Keys every object has, beside its own.
const char* const kCommonKeys[] = {
    "event",       "elapsed_s",        "phase",       "percent", "bytes_done",
    "bytes_total", "bytes_per_second", "seconds_left"};

// A whole update as a script reads it: the objects in order, each field as
// the facts and texts had it then.
TEST(JsonProgress, WritesEveryTextPhaseAndPercentageAsAnObjectWithTheFacts) {
  std::ostringstream out;
  CFedClock clock;
  CJsonProgress progress(out);
  // Every elapsed_s then follows the seconds that ShowAWholeUpdate sets on the fed clock, not the
  // real ones.
  progress.SetClock(clock.Reader());
  // The note shows up in the first object's text, after the version.
  progress.SetVersionNote("stand-in image for testing");
  ShowAWholeUpdate(progress, clock);
  RunOutcome updated;
  updated.end = RunEnd::kUpdated;
  updated.status = 0;
  progress.End(updated);

  const std::vector<json> objects = Objects(out.str());
  for (const json& object : objects) {
    for (const char* key : kCommonKeys) EXPECT_TRUE(object.contains(key)) << key << object;
  }
  std::vector<std::string> events;
  for (const json& object : objects) events.push_back(object["event"]);
  ASSERT_GE(objects.size(), 10u);
  EXPECT_EQ(objects[0]["event"], "version");
  EXPECT_EQ(objects[0]["text"], "OS to install: v1.24 (stand-in image for testing)");
  EXPECT_EQ(objects[0]["version"], "v1.24");
  // Ports is told before the feed has sent any fact, so the phase is still connecting and
  // bytes_total is 0, although the feed already holds 100,000.
  EXPECT_EQ(objects[1], (json{{"event", "ports"},
                              {"elapsed_s", 0.0},
                              {"phase", "connecting"},
                              {"percent", nullptr},
                              {"bytes_done", 0},
                              {"bytes_total", 0},
                              {"bytes_per_second", nullptr},
                              {"seconds_left", nullptr},
                              {"in_port", "Drum In"},
                              {"out_port", "Drum Out"}}));
  EXPECT_EQ(objects[2]["event"], "drum");
  // The feed's DrumState sets only os and mode: version 120 reads "1.20", mode 0 reads "normal",
  // and the boot fields are null.
  EXPECT_EQ(objects[2]["drum"], (json{{"os_version", "1.20"},
                                      {"os_build", 96},
                                      {"boot_version", nullptr},
                                      {"boot_build", nullptr},
                                      {"mode", "normal"}}));
  // A progress object a percent, with the bytes and, once known, the figures.
  std::vector<json> progress50;
  for (const json& object : objects) {
    // Percent 64 is second 40: 10 + 30 × 90 / 50 = 64, with 30 × 2000 = 60,000 bytes sent. At 2000
    // bytes/s, the remaining 40,000 bytes take 20 s.
    if (object["event"] == "progress" && object["percent"] == 64) progress50.push_back(object);
  }
  // Each second from 11 to 60 raises the percentage by 1.8, which the integer division rounds
  // down, so no value repeats and exactly one object holds 64.
  ASSERT_EQ(progress50.size(), 1u) << out.str();
  EXPECT_EQ(progress50[0]["phase"], "sending");
  EXPECT_EQ(progress50[0]["elapsed_s"], 40.0);
  EXPECT_EQ(progress50[0]["bytes_done"], 60000);
  EXPECT_EQ(progress50[0]["bytes_total"], 100000);
  EXPECT_EQ(progress50[0]["bytes_per_second"], 2000);
  EXPECT_EQ(progress50[0]["seconds_left"], 20);
  std::vector<std::string> phases;
  for (const json& object : objects) {
    if (object["event"] == "phase") phases.push_back(object["phase"]);
  }
  // Only Phase calls make phase objects. Sent and SetProgress make none, so these six follow
  // ShowAWholeUpdate's Phase calls in order.
  EXPECT_EQ(phases, (std::vector<std::string>{"rebooting", "erasing", "sending", "restarting",
                                              "verifying", "done"}));
  const json& result = objects.back();
  EXPECT_EQ(result["event"], "result");
  EXPECT_EQ(result["result"], "updated");
  EXPECT_EQ(result["exit_status"], 0);
  EXPECT_EQ(result["from_version"], (json{{"version", "1.20"}, {"build", 96}}));
  EXPECT_EQ(result["to_version"], (json{{"version", "1.24"}, {"build", 134}}));
  EXPECT_EQ(result["bytes"], 100000);
  // The seconds are the clock at End, 70. The rate in the summary is 100,000 bytes over the 50 s
  // of sending, 2.0 kB/s.
  EXPECT_EQ(result["seconds"], 70.0);
  // A successful result leaves the error key out, rather than setting it to null.
  EXPECT_FALSE(result.contains("error"));
  EXPECT_EQ(result["summary"],
            "Updated the drum from v1.20 (build 96) to v1.24 (build 134) in 70.0 s: 100,000 "
            "bytes at 2.0 kB/s, verified.");
}

// The transfer's length at the period, as figures, whether long or not; the
// text only where the console would show it; nothing without a period.
TEST(JsonProgress, CarriesTheTransferEstimateWithThePeriod) {
  const struct {
    std::optional<MidiPeriod> period;
    // 213.419 is 5002 × 2 × 1024 / 48000 rounded to milliseconds, and 58.073 is 5002 × 2 × 256 /
    // 44100 in the same way.
    json estimate;  // the estimate's own fields; null for no estimate
  } cases[] = {
      {MidiPeriod{1024, 48000},
       {{"estimate_s", 213.419},
        {"exchanges", 5002},
        {"period_frames", 1024},
        {"sample_rate", 48000},
        {"long", true},
        {"text", EstimateText(EstimateTransfer(5002, {1024, 48000}))}}},
      {MidiPeriod{256, 44100},
       {{"estimate_s", 58.073},
        {"exchanges", 5002},
        {"period_frames", 256},
        {"sample_rate", 44100},
        {"long", false}}},
      {std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    // Frames name each case in a failure message, and 0 stands for the case with no period.
    SCOPED_TRACE(c.period ? c.period->frames : 0);
    std::ostringstream out;
    CFedClock clock;
    CJsonProgress progress(out);
    progress.SetClock(clock.Reader());
    // The lambda holds c by reference, and c outlives progress within this iteration.
    progress.SetPeriodSource([&] { return c.period; });
    ShowAWholeUpdate(progress, clock);
    std::vector<json> estimates;
    std::vector<std::string> events;
    for (const json& object : Objects(out.str())) {
      events.push_back(object["event"]);
      if (object["event"] == "estimate") estimates.push_back(object);
    }
    // With no period, no estimate object is written at all.
    if (c.estimate.is_null()) {
      EXPECT_TRUE(estimates.empty()) << out.str();
      continue;
    }
    ASSERT_EQ(estimates.size(), 1u) << out.str();
    json own = estimates[0];
    // Right after the phase that began the transfer, with the fields of every object.
    EXPECT_EQ(own["phase"], "erasing");
    // ShowAWholeUpdate sets 5 s just before the erasing phase, so the estimate carries that time
    // and that phase.
    EXPECT_EQ(own["elapsed_s"], 5.0);
    const auto at = std::find(events.begin(), events.end(), "estimate") - events.begin();
    ASSERT_GT(at, 0);
    EXPECT_EQ(events[at - 1], "phase");
    // Only the estimate's own fields are left for the comparison, so the common keys checked
    // elsewhere do not decide it.
    for (const char* key : kCommonKeys) own.erase(key);
    EXPECT_EQ(own, c.estimate);
  }
}

TEST(JsonProgress, EndsAFailureWithItsErrorKindAndExitStatus) {
  std::ostringstream out;
  CFedClock clock;
  CJsonProgress progress(out);
  progress.SetClock(clock.Reader());
  // A non-empty error makes ShowAWholeUpdate stop at second 40 through Fail(kTimeout). That makes
  // the failed phase the last object before the result.
  ShowAWholeUpdate(progress, clock, "ERROR: Timeout: No reply from drum. Please try again.");
  RunOutcome failed;
  failed.status = 1;
  failed.error = "ERROR: Timeout: No reply from drum. Please try again.\n";
  failed.trace = "/state/update.trace";
  progress.End(failed);
  const std::vector<json> objects = Objects(out.str());
  const json& failedPhase = objects[objects.size() - 2];
  EXPECT_EQ(failedPhase["event"], "phase");
  EXPECT_EQ(failedPhase["phase"], "failed");
  EXPECT_EQ(failedPhase["failure"], "timeout");
  const json& result = objects.back();
  EXPECT_EQ(result["result"], "failed");
  EXPECT_EQ(result["exit_status"], 1);
  EXPECT_EQ(result["error"], "ERROR: Timeout: No reply from drum. Please try again.");
  EXPECT_EQ(result["failure"], "timeout");
  EXPECT_EQ(result["from_version"], (json{{"version", "1.20"}, {"build", 96}}));
  // After is never called on a failed run, so no version is known to have been installed.
  EXPECT_EQ(result["to_version"], nullptr);
  // The bytes stand as they were at the failure: 30 s × 2000 = 60,000.
  EXPECT_EQ(result["bytes"], 60000);
  EXPECT_EQ(result["trace"], "/state/update.trace");
}

// Before any fact, as when the ports are wrong: the result alone, with
// nothing known.
TEST(JsonProgress, EndsARunThatNeverReachedTheDrumWithNothingKnown) {
  std::ostringstream out;
  CJsonProgress progress(out);
  RunOutcome failed;
  failed.status = 2;
  failed.error = "drovik-update: no MIDI input is named \"X\"\n\nMIDI inputs:\n  A\n";
  // Without a clock or any fact, End alone writes the single result object.
  progress.End(failed);
  const std::vector<json> objects = Objects(out.str());
  ASSERT_EQ(objects.size(), 1u) << out.str();
  EXPECT_EQ(objects[0]["result"], "failed");
  EXPECT_EQ(objects[0]["exit_status"], 2);
  // Only the trailing line end goes; the line ends inside the message stay.
  EXPECT_EQ(objects[0]["error"],
            "drovik-update: no MIDI input is named \"X\"\n\nMIDI inputs:\n  A");
  EXPECT_EQ(objects[0]["from_version"], nullptr);
  EXPECT_EQ(objects[0]["bytes"], 0);
}

// The warning at a first Ctrl-C is a status; a stopped run's result says
// where the drum was left.
TEST(JsonProgress, EndsAnInterruptedRunWithWhereTheDrumWasLeft) {
  std::ostringstream out;
  CJsonProgress progress(out);
  CFactsFeed feed(progress);
  progress.ShowMessage("Sending update...");
  feed.Phase(UpdatePhase::kSending);
  progress.Warn("Press Ctrl-C again to stop.");
  RunOutcome interrupted;
  interrupted.end = RunEnd::kInterrupted;
  interrupted.status = 143;
  interrupted.error = "drovik-update: stopped by SIGTERM mid-write\n";
  interrupted.signal = "SIGTERM";
  progress.End(interrupted);
  const std::vector<json> objects = Objects(out.str());
  // The four objects are the message, the sending phase, the warning as a status, and the result.
  ASSERT_EQ(objects.size(), 4u) << out.str();
  EXPECT_EQ(objects[2]["event"], "status");
  EXPECT_EQ(objects[2]["text"], "Press Ctrl-C again to stop.");
  EXPECT_EQ(objects[3]["event"], "result");
  // The result keeps the last phase it was told, which is where the run stopped.
  EXPECT_EQ(objects[3]["phase"], "sending");
  EXPECT_EQ(objects[3]["result"], "interrupted");
  EXPECT_EQ(objects[3]["exit_status"], 143);
  EXPECT_EQ(objects[3]["error"], "drovik-update: stopped by SIGTERM mid-write");
}

// A text that is not UTF-8 still makes a line that parses.
TEST(JsonProgress, ReplacesBytesThatAreNotUtf8) {
  std::ostringstream out;
  CJsonProgress progress(out);
  progress.Say("Found the drum: in Dr\xFCm, out B");
  const std::vector<json> objects = Objects(out.str());
  ASSERT_EQ(objects.size(), 1u);
  // The lone byte 0xFC starts no valid sequence here, so it becomes U+FFFD, whose UTF-8 form is EF
  // BF BD.
  EXPECT_EQ(objects[0]["text"], "Found the drum: in Dr\xEF\xBF\xBDm, out B");
}

}  // namespace
}  // namespace Drovik::Cli
