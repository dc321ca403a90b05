// drovik-update stopped by a signal at each point of an update of the
// built-in simulated drum, and run on with its output closed. The real time
// constants: a test that reads late cannot make a request time out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/cli/piped_update.h"
#include "tests/cli/updater_process.h"

namespace Drovik::Test {
namespace {

const char kWarning[] =
    "Stopping now leaves the drum in update mode without a working OS; run drovik-update again "
    "to finish. Press Ctrl-C again to stop.";
const char kMidWrite[] =
    "mid-write; the drum is left in update mode without a working OS; run drovik-update again to "
    "finish.";
const char kErasing[] = "\"text\":\"Freeing space...\"";
// The simulated drum over a USB-MIDI link writes for half a minute, as a real
// one does: a signal sent once erasing is seen lands mid-write. Without a
// link's time the whole image is written in a fraction of a second.
const char kRealLink[] = "DROVIK_SIM_LINK=usb";

std::string TracePath() {
  static int number = 0;
  return "/tmp/drovik-update-stop-trace-" + std::to_string(getpid()) + "-" +
         std::to_string(++number);
}

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string LastLine(const std::vector<std::string>& lines) {
  return lines.empty() ? std::string() : lines.back();
}

nlohmann::json LastObject(const CPipedUpdate& update) {
  return nlohmann::json::parse(LastLine(update.Lines()), nullptr, false);
}

// The first Ctrl-C while the drum is written says what stopping does, and
// the update goes on to be verified.
TEST(DrovikUpdateStop, AFirstCtrlCMidWriteWarnsAndTheUpdateGoesOn) {
  CPipedUpdate update({"--simulate", "--json"}, {kRealLink});
  ASSERT_TRUE(update.Started());
  ASSERT_TRUE(update.ReadUntil(kErasing, 60)) << update.Errors();
  update.Signal(SIGINT);
  ASSERT_TRUE(update.ReadUntil(kWarning, 60)) << LastLine(update.Lines()) << update.Errors();
  EXPECT_EQ(update.Finish(120), 0) << update.Errors();
  const nlohmann::json last = LastObject(update);
  EXPECT_EQ(last.value("result", ""), "updated") << last.dump();
  EXPECT_EQ(update.Errors(), "");
}

struct StopCase {
  const char* what;
  std::vector<int> signals;
  int status;
  const char* name;
};

// Mid-write, a second Ctrl-C stops the update, and so does SIGTERM or
// SIGHUP at once: where the drum was left is said on the error stream, in
// the JSON result and at the end of the trace.
TEST(DrovikUpdateStop, ASignalThatStopsMidWriteSaysWhereTheDrumWasLeft) {
  const StopCase cases[] = {
      {"Ctrl-C twice", {SIGINT, SIGINT}, 130, "SIGINT"},
      {"SIGTERM", {SIGTERM}, 143, "SIGTERM"},
      {"SIGHUP", {SIGHUP}, 129, "SIGHUP"},
      {"Ctrl-C, then SIGTERM", {SIGINT, SIGTERM}, 143, "SIGTERM"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string trace = TracePath();
    CPipedUpdate update({"--simulate", "--json", "--trace", trace}, {kRealLink});
    ASSERT_TRUE(update.Started());
    ASSERT_TRUE(update.ReadUntil(kErasing, 60)) << update.Errors();
    for (size_t i = 0; i < c.signals.size(); ++i) {
      update.Signal(c.signals[i]);
      // A signal that only warns is taken before the next is sent.
      if (i + 1 < c.signals.size()) {
        ASSERT_TRUE(update.ReadUntil(kWarning, 60));
      }
    }
    EXPECT_EQ(update.Finish(60), c.status) << update.Errors();
    const std::string line = std::string("drovik-update: stopped by ") + c.name + " " + kMidWrite;
    EXPECT_EQ(update.Errors(), line + "\n");

    const nlohmann::json last = LastObject(update);
    EXPECT_EQ(last.value("event", ""), "result") << last.dump();
    EXPECT_EQ(last.value("result", ""), "interrupted");
    EXPECT_EQ(last.value("exit_status", -1), c.status);
    EXPECT_EQ(last.value("error", ""), line);
    const std::string phase = last.value("phase", "");
    EXPECT_TRUE(phase == "erasing" || phase == "sending") << phase;

    const std::vector<std::string> lines = FileLines(trace);
    std::remove(trace.c_str());
    EXPECT_EQ(LastLine(lines), std::string("# Interrupted by ") + c.name + " " + kMidWrite);
  }
}

// Before the drum is written, the first Ctrl-C stops at once: here in the
// pause while the drum restarts into update mode, stretched to 25 s.
TEST(DrovikUpdateStop, ACtrlCBeforeTheDrumIsWrittenStopsAtOnce) {
  const std::string state = "/tmp/drovik-update-stop-state-" + std::to_string(getpid());
  std::filesystem::remove_all(state);
  CUpdaterProcess update({"--simulate"}, {"DROVIK_TIME_SCALE=0.1", "XDG_STATE_HOME=" + state});
  ASSERT_TRUE(update.Started());
  ASSERT_TRUE(update.WaitForOutput("Rebooting to update mode...\n", 60)) << update.Errors();
  update.Signal(SIGINT);
  EXPECT_EQ(update.Wait(20), 130) << update.Output() << update.Errors();
  EXPECT_EQ(update.Errors(), TimeScaleNotice("0.1") +
                                 "drovik-update: stopped by SIGINT before anything was written; "
                                 "the drum may be waiting in update mode; run drovik-update again "
                                 "to finish.\n");
  EXPECT_EQ(update.Output().find("Freeing space..."), std::string::npos) << update.Output();
  // The update had started: its trace is kept, and ends saying why it ends
  // there.
  const std::string folder = state + "/vantor-drovik-os-update";
  size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.rfind("running-", 0), std::string::npos) << name;
    const std::string last = LastLine(FileLines(entry.path().string()));
    EXPECT_EQ(last.rfind("# Interrupted by SIGINT before anything was written", 0), 0u)
        << name << ": " << last;
    ++kept;
  }
  EXPECT_NE(kept, 0u);
  std::filesystem::remove_all(state);
}

// `drovik-update --simulate | head -2`: the reader goes after two lines, and
// the update is verified all the same.
TEST(DrovikUpdateStop, AClosedOutputDoesNotStopTheUpdate) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--simulate"}, std::vector<std::string>{"--simulate", "--json"}}) {
    SCOPED_TRACE(args.back());
    CPipedUpdate update(args, {});
    ASSERT_TRUE(update.Started());
    ASSERT_TRUE(update.ReadUntil("", 60));
    ASSERT_TRUE(update.ReadUntil("", 60));
    update.CloseOutput();
    EXPECT_EQ(update.Wait(120), 0) << update.Errors();
    EXPECT_EQ(update.Errors(), "");
  }
}

}  // namespace
}  // namespace Drovik::Test
