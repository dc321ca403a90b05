// The updater's output for scripts: one JSON object a line.
#include "cli/json_progress.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/cli/fed_clock.h"

namespace Drovik::Cli {
namespace {

using Test::CFedClock;

using nlohmann::json;

std::vector<json> Objects(const std::string& output) {
  std::vector<json> objects;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) objects.push_back(json::parse(line));
  return objects;
}

TEST(JsonProgress, WritesEveryTextAndPercentageAsAnObjectWithThePhaseAndTheFigures) {
  std::ostringstream out;
  CFedClock fed;
  CJsonProgress progress(out);
  progress.SetClock(fed.Reader());
  progress.SetPlan(CSendPlan({{false, 100000}}));
  progress.SetVersionNote("stand-in image for testing");
  progress.SetVersionText("v1.24");
  progress.Say("Found the drum: in A, out B");
  fed.Set(10);
  progress.ShowMessage("Sending update...");
  fed.Set(12);
  progress.SetProgress(4);
  progress.SetProgress(4);
  fed.Set(12.5);
  progress.SetProgress(5);
  progress.ShowMessage("Restarting...");
  progress.ShowMessage("Update completed successfully.");
  progress.SetProgress(100);
  progress.Result(0, "");

  const std::vector<json> expected = {
      {{"event", "version"},
       {"phase", "connecting"},
       {"percent", nullptr},
       {"bytes_per_second", nullptr},
       {"seconds_left", nullptr},
       {"text", "OS to install: v1.24 (stand-in image for testing)"},
       {"version", "v1.24"}},
      {{"event", "status"},
       {"phase", "connecting"},
       {"percent", nullptr},
       {"bytes_per_second", nullptr},
       {"seconds_left", nullptr},
       {"text", "Found the drum: in A, out B"}},
      {{"event", "status"},
       {"phase", "sending"},
       {"percent", nullptr},
       {"bytes_per_second", nullptr},
       {"seconds_left", nullptr},
       {"text", "Sending update..."}},
      {{"event", "progress"},
       {"phase", "sending"},
       {"percent", 4},
       {"bytes_per_second", 2000},
       {"seconds_left", nullptr}},
      {{"event", "progress"},
       {"phase", "sending"},
       {"percent", 5},
       {"bytes_per_second", 2000},
       {"seconds_left", 48}},
      {{"event", "status"},
       {"phase", "restarting"},
       {"percent", 5},
       {"bytes_per_second", nullptr},
       {"seconds_left", nullptr},
       {"text", "Restarting..."}},
      {{"event", "status"},
       {"phase", "done"},
       {"percent", 5},
       {"bytes_per_second", nullptr},
       {"seconds_left", nullptr},
       {"text", "Update completed successfully."}},
      {{"event", "progress"},
       {"phase", "done"},
       {"percent", 100},
       {"bytes_per_second", nullptr},
       {"seconds_left", nullptr}},
      {{"event", "result"},
       {"phase", "done"},
       {"percent", 100},
       {"bytes_per_second", nullptr},
       {"seconds_left", nullptr},
       {"result", "updated"},
       {"exit_status", 0}},
  };
  EXPECT_EQ(Objects(out.str()), expected) << out.str();
}

TEST(JsonProgress, EndsAFailureWithItsErrorAndExitStatus) {
  std::ostringstream out;
  CJsonProgress progress(out);
  progress.ShowMessage("ERROR: Lost contact with Device.");
  progress.Result(2, "drovik-update: no MIDI input is named \"X\"\n\nMIDI inputs:\n  A\n");
  const std::vector<json> objects = Objects(out.str());
  ASSERT_EQ(objects.size(), 2u) << out.str();
  EXPECT_EQ(objects[0]["text"], "ERROR: Lost contact with Device.");
  EXPECT_EQ(objects[1]["event"], "result");
  EXPECT_EQ(objects[1]["result"], "failed");
  EXPECT_EQ(objects[1]["exit_status"], 2);
  EXPECT_EQ(objects[1]["error"],
            "drovik-update: no MIDI input is named \"X\"\n\nMIDI inputs:\n  A");
  EXPECT_EQ(progress.LastError(), "ERROR: Lost contact with Device.");
}

// The warning at a first Ctrl-C is a status; a stopped run's result says
// where the drum was left.
TEST(JsonProgress, EndsAnInterruptedRunWithWhereTheDrumWasLeft) {
  std::ostringstream out;
  CJsonProgress progress(out);
  progress.ShowMessage("Sending update...");
  progress.Warn("Press Ctrl-C again to stop.");
  progress.Interrupted(143, "drovik-update: stopped by SIGTERM mid-write\n");
  const std::vector<json> objects = Objects(out.str());
  ASSERT_EQ(objects.size(), 3u) << out.str();
  EXPECT_EQ(objects[1]["event"], "status");
  EXPECT_EQ(objects[1]["text"], "Press Ctrl-C again to stop.");
  EXPECT_EQ(objects[2]["event"], "result");
  EXPECT_EQ(objects[2]["phase"], "sending");
  EXPECT_EQ(objects[2]["result"], "interrupted");
  EXPECT_EQ(objects[2]["exit_status"], 143);
  EXPECT_EQ(objects[2]["error"], "drovik-update: stopped by SIGTERM mid-write");
}

// A text that is not UTF-8 still makes a line that parses.
TEST(JsonProgress, ReplacesBytesThatAreNotUtf8) {
  std::ostringstream out;
  CJsonProgress progress(out);
  progress.Say("Found the drum: in Dr\xFCm, out B");
  const std::vector<json> objects = Objects(out.str());
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]["text"], "Found the drum: in Dr\xEF\xBF\xBDm, out B");
}

}  // namespace
}  // namespace Drovik::Cli
