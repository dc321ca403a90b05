// drovik-update and drovik-sim as separate programs on a PipeWire graph of
// the test's own, both through pw-jack as a desktop runs JACK programs: a
// whole update at the graph's default period, with a small image and the
// real time constants.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/updater_process.h"
#include "tests/support/child_process.h"
#include "tests/support/jack_server.h"
#include "tests/support/pipewire_graph.h"

namespace Drovik::Test {
namespace {

const char kDrumName[] = "Vantor Drovik Simulator";

// The names under a heading of drovik-update --list, two spaces in.
std::vector<std::string> Listed(const std::string& listing, const std::string& heading) {
  std::vector<std::string> names;
  bool under = false;
  for (const std::string& line : Lines(listing)) {
    if (line.rfind("  ", 0) != 0) {
      under = line == heading;
    } else if (under) {
      names.push_back(line.substr(2));
    }
  }
  return names;
}

class DrovikUpdateOnPipeWire : public testing::Test {
 protected:
  void SetUp() override {
    // For the programs of a sanitizer build: leaks of the libraries, not theirs.
    setenv("LSAN_OPTIONS", "print_suppressions=0:suppressions=" DROVIK_LEAK_SUPPRESSIONS, 1);
    if (!graph_.Missing().empty()) {
      GTEST_SKIP() << "PipeWire is not installed; not on the PATH: " << graph_.Missing();
    }
    ASSERT_TRUE(graph_.Ready()) << graph_.Log();
  }

  void TearDown() override { std::remove(trace_.c_str()); }

  // drovik-sim through pw-jack, and the full JACK names of its ports as
  // drovik-update lists them on the same graph.
  void StartDrum(std::vector<std::string> args) {
    args.insert(args.begin(), {DROVIK_SIM_PATH, "--api", "jack", "--quiet"});
    drum_ = std::make_unique<CChildProcess>(graph_.PwJack(), args);
    ASSERT_TRUE(drum_->Started());
    std::string listing;
    for (int attempt = 0; attempt < 100 && (in_.empty() || out_.empty()); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      CUpdaterProcess list({DROVIK_UPDATE_PATH, "--list"}, {"DROVIK_MIDI_API=jack"},
                           graph_.PwJack());
      ASSERT_EQ(list.Wait(60), 0) << list.Output() << list.Errors();
      listing = list.Output();
      in_ = PortNamed(Listed(listing, "MIDI inputs:"), kDrumName);
      out_ = PortNamed(Listed(listing, "MIDI outputs:"), kDrumName);
    }
    ASSERT_FALSE(in_.empty() || out_.empty()) << listing << drum_->Output() << graph_.Log();
  }

  std::unique_ptr<CUpdaterProcess> StartUpdate(std::vector<std::string> args,
                                               const std::string& program) {
    args.insert(args.begin(), program);
    args.insert(args.end(), {"--in", in_, "--out", out_, "--trace", trace_});
    return std::make_unique<CUpdaterProcess>(args, std::vector<std::string>{"DROVIK_MIDI_API=jack"},
                                             graph_.PwJack());
  }

  std::string TraceTail() const {
    const std::vector<std::string> lines = Lines(FileText(trace_));
    std::string text = "last frames:\n";
    for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) {
      text += lines[i].substr(0, 120) + "\n";
    }
    return text;
  }

  CPipeWireGraph graph_;
  std::unique_ptr<CChildProcess> drum_;
  std::string in_, out_;
  const std::string trace_ =
      "/tmp/drovik-update-pipewire-trace-" + std::to_string(getpid()) + ".txt";
};

// At PipeWire's default period of 1024 frames each exchange with the drum
// waits about two cycles, 43 ms: a handful of frames keep it to seconds. The
// image is one drovik-update carries as if given to the build, so no yes to a
// stand-in is needed.
//
// A PipeWire graph on a busy virtual machine loses a MIDI event now and then
// (every realtime thread stalls for ~100 ms and the frames around the catch-up
// are gone), which the update can only report as a failure. A failed run must
// say so; the user's next step is to run it again, and so does the test, a
// bounded number of times.
TEST_F(DrovikUpdateOnPipeWire, UpdatesTheDrumAtTheGraphsDefaultPeriod) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--reboot-ms", "10", "--image", DROVIK_SUPPLIED_IMAGE}));
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<CUpdaterProcess> update;
  std::string failures;
  int status = -1;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    update = StartUpdate({"--json", "--yes"}, DROVIK_SUPPLIED_UPDATE_PATH);
    status = update->Wait(120);
    if (status == 0) break;
    const std::vector<std::string> lines = Lines(update->Output());
    ASSERT_FALSE(lines.empty()) << update->Errors();
    const auto last = nlohmann::json::parse(lines.back(), nullptr, false);
    EXPECT_NE(last.value("result", ""), "updated") << "a failed run said it updated the drum";
    failures += "attempt " + std::to_string(attempt) + ": " + lines.back() + "\n" + TraceTail();
    RecordProperty("failed_attempts", attempt);
  }
  ASSERT_EQ(status, 0) << failures << update->Output() << update->Errors() << drum_->Output()
                       << graph_.Log();
  if (!failures.empty())
    std::printf("Lost on the graph before a verified run:\n%s", failures.c_str());
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  RecordProperty("update_seconds", static_cast<int>(seconds.count()));
  EXPECT_EQ(update->Errors(), "");

  const std::vector<std::string> lines = Lines(update->Output());
  ASSERT_FALSE(lines.empty());
  bool completed = false;
  for (const std::string& line : lines) {
    const auto event = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(event.is_object()) << line;
    if (event.value("text", "") == "Update completed successfully.") completed = true;
  }
  EXPECT_TRUE(completed) << update->Output();
  const auto last = nlohmann::json::parse(lines.back());
  EXPECT_EQ(last.value("event", ""), "result") << lines.back();
  EXPECT_EQ(last.value("result", ""), "updated") << lines.back();
  EXPECT_EQ(last.value("exit_status", -1), 0);
  EXPECT_EQ(last["to_version"], nlohmann::json({{"version", "1.24"}, {"build", 134}}));
  EXPECT_EQ(last.value("bytes", 0), 258);

  EXPECT_EQ(drum_->Stop(), 0);
  EXPECT_NE(drum_->Output().find("the flash holds the image; the drum reports mode 0, version "
                                 "124, build 134."),
            std::string::npos)
      << drum_->Output();
}

// The graph's daemons and their directory go with it, and the environment
// that led clients to it is put back: nothing of a test's graph is left for
// the next test, or for the desktop's own JACK programs.
TEST(PipeWireGraph, LeavesNothingBehind) {
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtimeBefore = before != nullptr ? before : "(unset)";
  std::string directory;
  {
    CPipeWireGraph graph;
    if (!graph.Missing().empty()) GTEST_SKIP() << "not on the PATH: " << graph.Missing();
    ASSERT_TRUE(graph.Ready()) << graph.Log();
    directory = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_NE(directory, runtimeBefore);
    EXPECT_TRUE(std::filesystem::exists(directory + "/pipewire-0"));
  }
  EXPECT_FALSE(std::filesystem::exists(directory));
  const char* after = std::getenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(after != nullptr ? after : "(unset)", runtimeBefore);
}

}  // namespace
}  // namespace Drovik::Test
