// drovik-update and drovik-sim as separate programs on a JACK server of the
// test's own: a whole update with the real time constants, and the ways an
// update ends when the drum stops answering.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "image/embedded_resources.h"
#include "midi/driver/midi_driver.h"
#include "tests/cli/jack_update_fixture.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Test {
namespace {

// A run lost to a late JACK cycle is tried again (see UpdateAcrossLateCycles).
TEST_F(DrovikUpdateOnJack, UpdatesTheDrumWithTheRealTimings) {
  const auto started = std::chrono::steady_clock::now();
  int status = -1;
  std::string failures;
  auto update = UpdateAcrossLateCycles({}, {}, 240, status, failures);
  ASSERT_NE(update, nullptr);
  ASSERT_EQ(status, 0) << failures << update->Errors() << drum_->Output() << TraceTail()
                       << "JACK server:\n"
                       << server_.Log();
  if (!failures.empty())
    std::printf("Lost on a late JACK cycle before a verified run:\n%s", failures.c_str());
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  RecordProperty("update_seconds", static_cast<int>(seconds.count()));
  EXPECT_EQ(update->Errors(), "");
  const std::string output = update->Output();
  size_t at = 0;
  // The log, each line after its time; the rate and the time left while
  // sending; the summary last.
  for (const char* text :
       {"] Ports: in ", "] Your current OS is v1.20.\n", "] Rebooting to update mode...\n",
        "] Freeing space...\n", "] Sending update...\n", " kB/s, ", " left\n", "] Restarting...\n",
        "] Waiting for reboot to complete...\n", "] Update completed successfully.\n",
        "Updated the drum from v1.20 (build 101) to v1.24 (build 134) in "}) {
    at = output.find(text, at);
    ASSERT_NE(at, std::string::npos) << text << " in order in\n" << output;
  }
  EXPECT_EQ(drum_->Stop(), 0);
  EXPECT_NE(drum_->Output().find("the flash holds the image; the drum reports mode 0, version "
                                 "124, build 134."),
            std::string::npos)
      << drum_->Output();
}

// Its ports gone with it, the drum is lost at once, not after a time-out.
TEST_F(DrovikUpdateOnJack, ReportsLostContactWhenTheDrumGoesAwayMidTransfer) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({}));
  auto update = StartUpdate();
  ASSERT_TRUE(update->WaitForOutput("Sending update...", 120)) << update->Output();
  EXPECT_EQ(drum_->Stop(), 0);
  EXPECT_EQ(update->Wait(120), 1) << update->Output();
  EXPECT_EQ(update->Errors(), "ERROR: Lost contact with Device.\n") << TraceTail();
  EXPECT_EQ(update->Output().find("Update completed successfully."), std::string::npos);
}

// The scaled cases need a drum that restarts within the scaled pause.
TEST_F(DrovikUpdateOnJack, ReportsTheTimeOutWhenTheDrumNeverTellsItsVersion) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--no-reply", "7:6"}));
  auto update = StartUpdate({"DROVIK_TIME_SCALE=100"});
  EXPECT_EQ(update->Wait(60), 1) << update->Output();
  EXPECT_EQ(update->Errors(), TimeScaleNotice("100") + kTimeoutText + "\n");
  const std::string output = update->Output();
  size_t at = 0;
  for (const std::string& text :
       {"] " + OsToInstallLine() + "\n", std::string("] ") + kTimeoutText + "\n",
        std::string("The update failed (timeout) while connecting after ")}) {
    at = output.find(text, at);
    ASSERT_NE(at, std::string::npos) << text << " in order in\n" << output;
  }
}

// A display that never answers is left behind once its own time-out has
// passed: the update goes on without it, completes and verifies. A small
// image keeps the whole update short.
TEST_F(DrovikUpdateOnJack, ADisplayThatNeverAnswersIsLeftBehind) {
  for (const char* silent : {"info", "end"}) {
    ASSERT_NO_FATAL_FAILURE(StartDrum(
        {"--display-silent", silent, "--reboot-ms", "10", "--image", DROVIK_SUPPLIED_IMAGE}));
    auto update = StartUpdate({"DROVIK_TIME_SCALE=10"}, DROVIK_SUPPLIED_UPDATE_PATH);
    ASSERT_EQ(update->Wait(240), 0) << silent << update->Errors() << TraceTail();
    EXPECT_EQ(update->Errors(), TimeScaleNotice("10")) << silent;
    EXPECT_NE(update->Output().find("Update completed successfully."), std::string::npos)
        << silent << update->Output();
    EXPECT_EQ(drum_->Stop(), 0);
    EXPECT_NE(drum_->Output().find("the flash holds the image; the drum reports mode 0"),
              std::string::npos)
        << silent << drum_->Output();
  }
}

// The drum's ports vanish for 1.5 s at each restart, and with renumbering
// come back under another name: they are opened again each time, and the
// update verifies. The real time constants, a small image.
class VanishingDrumOnJack : public DrovikUpdateOnJack, public testing::WithParamInterface<bool> {};

TEST_P(VanishingDrumOnJack, IsUpdated) {
  std::vector<std::string> drum = {"--vanish", "1500", "--image", DROVIK_SUPPLIED_IMAGE};
  if (GetParam()) drum.push_back("--vanish-renumber");
  ASSERT_NO_FATAL_FAILURE(StartDrum(drum));
  auto update = StartUpdate({}, DROVIK_SUPPLIED_UPDATE_PATH);
  ASSERT_EQ(update->Wait(240), 0) << update->Errors() << TraceTail() << drum_->Output();
  EXPECT_NE(update->Output().find("Update completed successfully."), std::string::npos)
      << update->Output();
  EXPECT_EQ(drum_->Stop(), 0);
  EXPECT_NE(drum_->Output().find("the flash holds the image; the drum reports mode 0"),
            std::string::npos)
      << drum_->Output();
}

INSTANTIATE_TEST_SUITE_P(Ports, VanishingDrumOnJack, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "BackRenumbered" : "BackUnderTheirName";
                         });

// Nothing chosen, a loopback on the same server that echoes every question
// back: the drum is found by its answer, never by the echo, and updated.
TEST_F(DrovikUpdateOnJack, FindsTheDrumAmongOtherPortsAndUpdatesIt) {
  CChildProcess loopback(MIDI_LOOPBACK_PATH, {"--api", "jack"});
  ASSERT_TRUE(loopback.Started());
  ASSERT_TRUE(PumpUntil([&] { return loopback.Output().find("echoing") != std::string::npos; }))
      << loopback.Output();
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--reboot-ms", "10", "--image", DROVIK_SUPPLIED_IMAGE}));
  auto update = StartUpdateFinding({"DROVIK_TIME_SCALE=10"}, DROVIK_SUPPLIED_UPDATE_PATH);
  ASSERT_EQ(update->Wait(240), 0) << update->Output() << update->Errors() << TraceTail();
  EXPECT_NE(update->Output().find("] Found the drum: in " + in_ + ", out " + out_ + "\n"),
            std::string::npos)
      << update->Output();
  EXPECT_NE(update->Output().find("Update completed successfully."), std::string::npos);
  EXPECT_EQ(drum_->Stop(), 0);
  EXPECT_NE(drum_->Output().find("the flash holds the image"), std::string::npos)
      << drum_->Output();
}

// Two drums on the server and nothing chosen: which one to update is the
// user's word, so both the search and the update list them and stop.
TEST_F(DrovikUpdateOnJack, ListsTwoDrumsThatAnswerAndAsksWhichOne) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({}));
  CChildProcess second(DROVIK_SIM_PATH, {"--api", "jack", "--quiet", "--name", "Second Drovik"});
  ASSERT_TRUE(second.Started());
  Efra::MIDI::Driver::UseDriver(JackDriver("drovik-update-test"));
  std::string secondIn, secondOut;
  ASSERT_TRUE(PumpUntil([&] {
    auto& driver = Efra::MIDI::Driver::CurrentDriver();
    secondIn = PortNamed(driver.InputNames(), "Second Drovik");
    secondOut = PortNamed(driver.OutputNames(), "Second Drovik");
    return !secondIn.empty() && !secondOut.empty();
  })) << second.Output();
  Efra::MIDI::Driver::UseDriver(nullptr);

  const std::vector<std::string> environment = {"DROVIK_MIDI_API=jack",
                                                "XDG_CONFIG_HOME=/nonexistent"};
  // One at a time: each drum's answers reach every program listening to it.
  CUpdaterProcess find({"--find"}, environment);
  EXPECT_EQ(find.Wait(60), 2) << find.Output() << find.Errors();
  auto update = StartUpdateFinding({}, DROVIK_UPDATE_PATH);
  EXPECT_EQ(update->Wait(60), 2) << update->Output() << update->Errors();
  for (CUpdaterProcess* run : {&find, update.get()}) {
    const std::string errors = run->Errors();
    EXPECT_NE(errors.find("2 drums answered; name the one to update with --in and --out:"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("  in " + in_ + ", out " + out_ + "\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("  in " + secondIn + ", out " + secondOut + "\n"), std::string::npos)
        << errors;
  }
  EXPECT_EQ(update->Output().find("Update"), std::string::npos) << update->Output();
}

// Without a yes, a build with the stand-in image stops before it even looks
// for the drum: the drum hears nothing, least of all a request to reboot.
TEST_F(DrovikUpdateOnJack, WritesNoStandInImageWithoutAYes) {
  if (!Firmware::IsStandInImage()) GTEST_SKIP() << "the embedded image is not the stand-in";
  ASSERT_NO_FATAL_FAILURE(StartDrum({}));
  auto update = StartUpdate({"DROVIK_ALLOW_STAND_IN=0"});
  EXPECT_EQ(update->Wait(60), 1) << update->Output();
  EXPECT_EQ(update->Output(), "");
  EXPECT_EQ(update->Errors().rfind("drovik-update: this build carries a stand-in OS image for "
                                   "testing, not the drum maker's OS;",
                                   0),
            0u)
      << update->Errors();
  EXPECT_NE(update->Errors().find("--allow-stand-in or DROVIK_ALLOW_STAND_IN=1"),
            std::string::npos);
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(drum_->Stop(), 0);
  EXPECT_NE(drum_->Output().find("drovik-sim: 0 frames received, 0 sent, 0 bytes flashed; the "
                                 "flash does not hold the image; the drum reports mode 0, "
                                 "version 120, build 101."),
            std::string::npos)
      << drum_->Output();
}

}  // namespace
}  // namespace Drovik::Test
