// An update stopped or disturbed halfway, and the next run that mends it:
// drovik-update and drovik-sim as separate programs on a JACK server of the
// test's own. The transfers that are stopped carry a 48 KiB OS, long enough
// to act in their middle.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/jack_update_fixture.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Test {
namespace {

const char kSuccess[] = "Update completed successfully.";
const char kLostContact[] = "ERROR: Lost contact with Device.";
const char kWaitingInUpdateMode[] =
    "The drum is waiting in update mode: press Update to finish the update.";
const char kUpdatedDrum[] =
    "the flash holds the image; the drum reports mode 0, version 124, build 134.";

bool WaitFor(const std::function<bool()>& condition, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Whether drovik-update's JSON lines have shown the image sent up to this
// percentage of the whole update (sending runs from 11 % to 99 %).
bool SentUpTo(const std::string& output, int percent) {
  for (const std::string& line : Lines(output)) {
    const auto event = nlohmann::json::parse(line, nullptr, false);
    if (!event.is_object() || event.value("phase", "") != "sending") continue;
    if (event["percent"].is_number() && event["percent"].get<int>() >= percent) return true;
  }
  return false;
}

// A third of the transfer: 11 % plus a third of the 88 the sending takes.
constexpr int kAThirdSent = 40;
constexpr int kSendingStarted = 12;

bool Received(const std::string& line, const char* message) {
  return line.find(" < ") != std::string::npos && line.find(message) != std::string::npos;
}

bool Sent(const std::string& line, const char* message) {
  return line.find(" > ") != std::string::npos && line.find(message) != std::string::npos;
}

class UpdateMendedOnJack : public DrovikUpdateOnJack {
 protected:
  // Stops the drum, whose summary says it holds the image and runs it.
  void ExpectDrumUpdated() {
    EXPECT_EQ(drum_->Stop(), 0);
    EXPECT_NE(drum_->Output().find(kUpdatedDrum), std::string::npos) << drum_->Output();
  }
};

// Killed at a third of the transfer, the drum left in update mode with part
// of an OS: the next run finds it waiting there and finishes the update.
TEST_F(UpdateMendedOnJack, AnUpdateKilledAtAThirdIsFinishedByTheNextRun) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--reboot-ms", "10", "--image", DROVIK_MID_IMAGE}));
  auto first = StartUpdateWith({"--json"}, {"DROVIK_TIME_SCALE=10"}, DROVIK_MID_UPDATE_PATH);
  ASSERT_TRUE(WaitFor([&] { return SentUpTo(first->Output(), kAThirdSent); }, 120))
      << first->Output() << first->Errors() << TraceTail();
  first->Signal(SIGKILL);
  first->Wait(30);
  EXPECT_EQ(first->Output().find(kSuccess), std::string::npos) << "killed after the end";
  EXPECT_EQ(first->Output().find("\"result\""), std::string::npos);

  auto second = StartUpdateWith({"--json"}, {"DROVIK_TIME_SCALE=10"}, DROVIK_MID_UPDATE_PATH);
  ASSERT_EQ(second->Wait(240), 0) << second->Output() << second->Errors() << TraceTail();
  EXPECT_NE(second->Output().find(kSuccess), std::string::npos);
  EXPECT_EQ(second->Output().find("Rebooting to update mode..."), std::string::npos)
      << "the drum was found in update mode";
  EXPECT_NE(second->Output().find(kWaitingInUpdateMode), std::string::npos) << second->Output();
  ExpectDrumUpdated();
}

// The power fails after 160 of the transfer's ~500 data frames: the drum's
// ports go at once, and the run ends with lost contact. Back in update mode
// with part of an OS, the drum is said to wait there, and the next run
// updates it.
TEST_F(UpdateMendedOnJack, AfterAPowerCutMidTransferTheNextRunFinishesTheUpdate) {
  ASSERT_NO_FATAL_FAILURE(
      StartDrum({"--reboot-ms", "10", "--power-cut", "160:1500", "--image", DROVIK_MID_IMAGE}));
  auto first = StartUpdate({"DROVIK_TIME_SCALE=4"}, DROVIK_MID_UPDATE_PATH);
  EXPECT_EQ(first->Wait(120), 1) << first->Output() << TraceTail();
  EXPECT_EQ(first->Errors(), TimeScaleNotice("4") + kLostContact + "\n") << TraceTail();
  EXPECT_NE(first->Output().find("Sending update..."), std::string::npos) << first->Output();

  ASSERT_NO_FATAL_FAILURE(AwaitDrumPorts());
  auto second = StartUpdate({"DROVIK_TIME_SCALE=4"}, DROVIK_MID_UPDATE_PATH);
  ASSERT_EQ(second->Wait(240), 0) << second->Output() << second->Errors() << TraceTail();
  EXPECT_NE(second->Output().find(kSuccess), std::string::npos);
  EXPECT_EQ(second->Output().find("Rebooting to update mode..."), std::string::npos)
      << "the drum came back in update mode";
  EXPECT_NE(second->Output().find(kWaitingInUpdateMode), std::string::npos) << second->Output();
  EXPECT_EQ(second->Output().find("Your current OS is"), std::string::npos)
      << "a version of an OS the drum does not have";
  ExpectDrumUpdated();
}

// MIDI hands the drum's answers to every program listening on its port:
// once the OS is being sent, another program asks the drum its version ten
// times, and drovik-update hears every answer while it sends. The update goes
// on and verifies.
TEST_F(UpdateMendedOnJack, AnotherProgramAskingTheVersionMidTransferDoesNotDerailIt) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--reboot-ms", "10", "--image", DROVIK_MID_IMAGE}));
  auto update = StartUpdateWith({"--json"}, {"DROVIK_TIME_SCALE=10"}, DROVIK_MID_UPDATE_PATH);
  ASSERT_TRUE(WaitFor([&] { return SentUpTo(update->Output(), kSendingStarted); }, 120))
      << update->Output() << update->Errors() << TraceTail();
  CChildProcess asker(VERSION_ASKER_PATH, {"--in", in_, "--out", out_, "--times", "10"});
  ASSERT_TRUE(asker.Started());
  EXPECT_EQ(asker.Wait(120), 0) << asker.Output();
  ASSERT_EQ(update->Wait(240), 0) << update->Output() << update->Errors() << TraceTail();
  EXPECT_NE(update->Output().find(kSuccess), std::string::npos);
  ExpectDrumUpdated();

  const std::vector<std::string> trace = Trace();
  const auto first = std::find_if(trace.begin(), trace.end(), [](const std::string& line) {
    return Sent(line, "CReqXfrData");
  });
  const auto last = std::find_if(trace.rbegin(), trace.rend(),
                                 [](const std::string& line) { return Sent(line, "CReqXfrData"); });
  ASSERT_NE(first, trace.end());
  EXPECT_EQ(std::count_if(first, last.base(),
                          [](const std::string& line) { return Received(line, "CRpyVersion"); }),
            10)
      << "the other program's answers reached drovik-update while it sent the OS";
}

// A USB drum: its ports vanish at each restart and are back 3 s later, before
// its firmware listens, a second after that. Asked at once on their return it
// cannot answer; asked again, it does. The real time constants, a small image.
TEST_F(UpdateMendedOnJack, ADrumDeafForASecondAfterItsPortsReturnIsUpdated) {
  ASSERT_NO_FATAL_FAILURE(
      StartDrum({"--vanish", "3000", "--deaf-ms", "1000", "--image", DROVIK_SUPPLIED_IMAGE}));
  auto update = StartUpdate({}, DROVIK_SUPPLIED_UPDATE_PATH);
  ASSERT_EQ(update->Wait(240), 0) << update->Output() << update->Errors() << TraceTail()
                                  << drum_->Output();
  EXPECT_NE(update->Output().find(kSuccess), std::string::npos);
  ExpectDrumUpdated();
}

// Ctrl-C while the drum has not answered its first question leaves it
// untouched and no trace behind; two mid-write leave it in update mode
// without an OS, and the next run finishes the update. The drum that never
// answers is another than the one updated: a question sent just before the
// Ctrl-C may never reach it, and a drum silent only to its first question
// would then be silent to the next run's.
TEST_F(UpdateMendedOnJack, AnUpdateStoppedByCtrlCIsFinishedByTheNextRun) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--no-reply", "7:6", "--image", DROVIK_MID_IMAGE}));
  const std::string state = "/tmp/drovik-update-jack-state-" + std::to_string(getpid());
  const std::string folder = state + "/vantor-drovik-os-update";
  std::filesystem::remove_all(state);
  const auto running = [&folder] {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("running-", 0) == 0) names.push_back(entry.path().string());
    }
    return names;
  };
  {
    // Every constant ten times longer: the unanswered question's 50 s
    // outlast any slowness of the test.
    CUpdaterProcess update({"--in", in_, "--out", out_},
                           {"DROVIK_ALLOW_STAND_IN=1", "DROVIK_MIDI_API=jack",
                            "DROVIK_TIME_SCALE=0.1", "XDG_STATE_HOME=" + state},
                           DROVIK_MID_UPDATE_PATH);
    ASSERT_TRUE(update.Started());
    ASSERT_TRUE(PumpUntil(
        [&] {
          const std::vector<std::string> names = running();
          if (names.size() != 1) return false;
          return FileText(names.front()).find("Ctrl CQryVersionSpec") != std::string::npos;
        },
        std::chrono::seconds(60)))
        << update.Errors();
    update.Signal(SIGINT);
    EXPECT_EQ(update.Wait(60), 130) << update.Errors();
    EXPECT_EQ(update.Errors(), TimeScaleNotice("0.1") +
                                   "drovik-update: stopped by SIGINT before the update began; the "
                                   "drum is untouched.\n");
    EXPECT_TRUE(running().empty());
  }
  std::filesystem::remove_all(state);
  drum_->Stop();
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--reboot-ms", "10", "--image", DROVIK_MID_IMAGE}));

  auto stopped = StartUpdate({"DROVIK_TIME_SCALE=10"}, DROVIK_MID_UPDATE_PATH);
  ASSERT_TRUE(stopped->WaitForOutput("Sending update...", 120)) << stopped->Errors();
  stopped->Signal(SIGINT);
  ASSERT_TRUE(stopped->WaitForOutput("Press Ctrl-C again to stop.", 60)) << stopped->Output();
  stopped->Signal(SIGINT);
  EXPECT_EQ(stopped->Wait(60), 130) << stopped->Output() << TraceTail();
  EXPECT_EQ(stopped->Errors(),
            TimeScaleNotice("10") +
                "drovik-update: stopped by SIGINT mid-write; the drum is left in "
                "update mode without a working OS; run drovik-update again to "
                "finish.\n");
  const std::vector<std::string> trace = Trace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().rfind("# Interrupted by SIGINT mid-write;", 0), 0u) << trace.back();

  auto again = StartUpdate({"DROVIK_TIME_SCALE=10"}, DROVIK_MID_UPDATE_PATH);
  ASSERT_EQ(again->Wait(240), 0) << again->Output() << again->Errors() << TraceTail();
  EXPECT_NE(again->Output().find("Update completed successfully."), std::string::npos);
  ExpectDrumUpdated();
}

}  // namespace
}  // namespace Drovik::Test
