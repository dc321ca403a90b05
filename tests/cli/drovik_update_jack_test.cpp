// drovik-update and drovik-sim as separate programs on a JACK server of the
// test's own: a whole update with the real time constants, and the ways an
// update ends when the drum stops answering.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>

#include "midi/driver/midi_driver.h"
#include "tests/cli/updater_process.h"
#include "tests/support/event_recorder.h"
#include "tests/support/jack_server.h"

namespace Drovik::Test {
namespace {

namespace Driver = Efra::MIDI::Driver;

const char kDrumName[] = "Vantor Drovik Simulator";
const char kTimeout[] = "ERROR: Timeout: No reply from drum. Please try again.";

class DrovikUpdateOnJack : public testing::Test {
 protected:
  void TearDown() override {
    Driver::UseDriver(nullptr);
    std::remove(trace_.c_str());
  }

  // Starts drovik-sim and finds the full JACK names of its ports.
  void StartDrum(std::vector<std::string> args) {
    ASSERT_TRUE(server_.Ready()) << server_.Log();
    args.insert(args.begin(), {"--api", "jack", "--quiet"});
    drum_ = std::make_unique<CChildProcess>(DROVIK_SIM_PATH, args);
    ASSERT_TRUE(drum_->Started());
    Driver::UseDriver(JackDriver("drovik-update-test"));
    ASSERT_TRUE(PumpUntil([&] {
      in_ = PortNamed(Driver::CurrentDriver().InputNames(), kDrumName);
      out_ = PortNamed(Driver::CurrentDriver().OutputNames(), kDrumName);
      return !in_.empty() && !out_.empty();
    })) << drum_->Output();
    Driver::UseDriver(nullptr);
  }

  std::unique_ptr<CUpdaterProcess> StartUpdate(std::vector<std::string> environment = {}) {
    environment.push_back("DROVIK_MIDI_API=jack");
    return std::make_unique<CUpdaterProcess>(
        std::vector<std::string>{"--in", in_, "--out", out_, "--trace", trace_}, environment);
  }

  // The end of the wire trace, which tells a lost frame from a wrong one.
  std::string TraceTail() const {
    std::ifstream file(trace_);
    std::deque<std::string> tail;
    for (std::string line; std::getline(file, line);) {
      tail.push_back(line);
      if (tail.size() > 12) tail.pop_front();
    }
    std::string text = "last frames:\n";
    for (const auto& line : tail) text += line.substr(0, 120) + "\n";
    return text;
  }

  // The dummy backend's timer wakes late on a loaded machine, and a late
  // cycle loses the MIDI events in flight; a 5.3 ms period leaves room for
  // that, where the default 1.3 ms lost a frame in a few runs under load.
  CJackServer server_{256};
  std::unique_ptr<CChildProcess> drum_;
  std::string in_, out_;
  const std::string trace_ = "/tmp/drovik-update-jack-trace-" + std::to_string(getpid()) + ".txt";
};

TEST_F(DrovikUpdateOnJack, UpdatesTheDrumWithTheRealTimings) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({}));
  const auto started = std::chrono::steady_clock::now();
  auto update = StartUpdate();
  ASSERT_EQ(update->Wait(240), 0) << update->Errors() << drum_->Output() << TraceTail()
                                  << "JACK server:\n"
                                  << server_.Log();
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  RecordProperty("update_seconds", static_cast<int>(seconds.count()));
  EXPECT_EQ(update->Errors(), "");
  const std::string output = update->Output();
  size_t at = 0;
  for (const char* text :
       {"Your current OS is v1.20.\n", "Rebooting to update mode...\n", "Freeing space...\n",
        "progress 11%\n", "Sending update...\n", "progress 99%\n", "Restarting...\n",
        "Waiting for reboot to complete...\n", "Update completed successfully.\n"}) {
    at = output.find(text, at);
    ASSERT_NE(at, std::string::npos) << text << " in order in\n" << output;
  }
  EXPECT_EQ(drum_->Stop(), 0);
  EXPECT_NE(drum_->Output().find("the flash holds the image; the drum reports mode 0, version "
                                 "124, build 134."),
            std::string::npos)
      << drum_->Output();
}

TEST_F(DrovikUpdateOnJack, ReportsTheTimeOutWhenTheDrumGoesAwayMidTransfer) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({}));
  auto update = StartUpdate();
  ASSERT_TRUE(update->WaitForOutput("Sending update...", 120)) << update->Output();
  EXPECT_EQ(drum_->Stop(), 0);
  EXPECT_EQ(update->Wait(120), 1) << update->Output();
  EXPECT_EQ(update->Errors(), std::string(kTimeout) + "\n") << TraceTail();
  EXPECT_EQ(update->Output().find("Update completed successfully."), std::string::npos);
}

// The scaled cases need a drum that restarts within the scaled pause.
TEST_F(DrovikUpdateOnJack, ReportsTheTimeOutWhenTheDrumNeverTellsItsVersion) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--no-reply", "7:6"}));
  auto update = StartUpdate({"DROVIK_TIME_SCALE=100"});
  EXPECT_EQ(update->Wait(60), 1) << update->Output();
  EXPECT_EQ(update->Errors(), std::string(kTimeout) + "\n");
  EXPECT_EQ(update->Output(), std::string("OS to install: v1.24\n") + kTimeout + "\n");
}

// The display client gives up without a word, and the transfer waits for it
// for ever: only the silence on the wire tells.
TEST_F(DrovikUpdateOnJack, GivesUpWhenTheUpdateFallsSilent) {
  ASSERT_NO_FATAL_FAILURE(StartDrum({"--display-silent", "info", "--reboot-ms", "10"}));
  auto update = StartUpdate({"DROVIK_TIME_SCALE=20"});
  EXPECT_EQ(update->Wait(60), 1) << update->Output();
  EXPECT_EQ(update->Errors(),
            "drovik-update: nothing sent or received for 5 s; the update has stopped\n");
  EXPECT_NE(update->Output().find("Rebooting to update mode..."), std::string::npos);
}

}  // namespace
}  // namespace Drovik::Test
