// The drum's ports going away and coming back, through the connection that
// opens them and watches them, against the simulated drum on the in-process
// backend, with every time constant divided by 20 (so the 25 s a restart may
// take becomes 1.25 s, and the 2.5 s pause 125 ms).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "midi/driver/virtual_driver.h"
#include "sim/virtual_drum.h"
#include "tests/support/event_recorder.h"
#include "tests/support/progress_recorder.h"
#include "tests/support/scaled_timings.h"
#include "tests/support/test_app.h"
#include "tests/update/update_fixture.h"
#include "update/bin_resource.h"
#include "update/drum_connection.h"

namespace Drovik::Test {
namespace {

using Sim::CSimSettings;

const char kTimeout[] = "ERROR: Timeout: No reply from drum. Please try again.";

class VanishingDrumTest : public testing::Test {
 protected:
  void SetUp() override {
    driver_ = std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
    Efra::MIDI::Driver::UseDriver(driver_);
  }
  void TearDown() override {
    connection_.reset();
    engine_.reset();
    port_.SetStream(nullptr);
    drum_.reset();
    Efra::MIDI::Driver::UseDriver(nullptr);
  }

  // Starts the drum, opens its ports through the connection and waits for
  // its versions.
  void Connect(CSimSettings settings) {
    settings.rebootMs = 10;
    drum_ = std::make_unique<Sim::CVirtualDrum>(*driver_, settings);
    engine_ = std::make_unique<CUpdateEngine>(&progress_, &port_);
    connection_ = std::make_unique<CDrumConnection>(port_, *engine_);
    ASSERT_TRUE(engine_->CheckImage(image_.GetData(), image_.GetSize()));
    std::string error;
    ASSERT_TRUE(connection_->Open(Sim::kSimulatorName, Sim::kSimulatorName, error)) << error;
    ASSERT_TRUE(PumpUntil([&] { return Has("EnableUpdate 1"); }));
  }

  // Presses Update and waits until the engine has finished, one way or the other.
  void Update() {
    ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
    ASSERT_TRUE(PumpUntil([&] { return !engine_->IsBusy(); }, std::chrono::seconds(120)));
  }

  bool Has(const std::string& call) const {
    return std::find(progress_.calls.begin(), progress_.calls.end(), call) != progress_.calls.end();
  }

  const CBinResource image_;
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_;
  std::unique_ptr<Sim::CVirtualDrum> drum_;
  CProgressRecorder progress_;
  CPort port_;
  std::unique_ptr<CUpdateEngine> engine_;
  std::unique_ptr<CDrumConnection> connection_;
  // Last: the rest is made with the real constants and torn down after them.
  const CScaledTimings timings_{20};
};

// Gone for a moment at each restart, under the same name or another number:
// the ports are opened again when they are back, and the update verifies.
TEST_F(VanishingDrumTest, ADrumGoneAtEachRestartIsUpdated) {
  const struct {
    const char* name;
    uint32_t vanishMs;  // scaled: 1 s and 8 s of a real restart
    bool renumber;
  } cases[] = {
      {"gone for 1 s", 50, false},
      {"gone for 8 s", 400, false},
      {"gone for 8 s, back renumbered", 400, true},
  };
  for (const auto& c : cases) {
    CSimSettings settings;
    settings.faults.vanishMs = c.vanishMs;
    settings.faults.vanishRenumber = c.renumber;
    TearDown();
    progress_ = CProgressRecorder();
    SetUp();
    Connect(settings);
    const int finished = UpdateFinishedCalls();
    Update();
    EXPECT_EQ(progress_.Messages(), kWholeUpdate) << c.name;
    EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle) << c.name;
    EXPECT_EQ(UpdateFinishedCalls(), finished + 1) << c.name;
    EXPECT_TRUE(drum_->Instrument().Summary().holdsImage) << c.name;
    EXPECT_EQ(connection_->InName(),
              c.renumber ? std::string(Sim::kSimulatorName) + " 3" : Sim::kSimulatorName)
        << c.name;
  }
}

TEST_F(VanishingDrumTest, ADrumThatNeverComesBackEndsWithTheTimeOut) {
  CSimSettings settings;
  settings.faults.vanishMs = 600000;
  Connect(settings);
  Update();
  EXPECT_EQ(progress_.Messages().back(), kTimeout);
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
  EXPECT_EQ(drum_->Instrument().Conversation().Count("CQryVersion"), 1u)
      << "nothing is asked of a drum that is not there";
}

// Unplugged in the middle of the transfer, the drum is lost at once: no
// 20-second wait for an acknowledgement that cannot come.
TEST_F(VanishingDrumTest, ADrumGoneDuringTheTransferIsLostAtOnce) {
  Connect({});
  ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == CUpdateEngine::kTransferring; }));
  const int failures = UpdateFailedCalls();
  driver_->RemoveDevice(drum_->DeviceHandle());
  ASSERT_TRUE(PumpUntil([&] { return !engine_->IsBusy(); }));
  EXPECT_EQ(progress_.Messages().back(), "ERROR: Lost contact with Device.");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
  EXPECT_EQ(UpdateFailedCalls(), failures + 1);
}

// Unplugged while idle: the window says so and offers no update; plugged in
// again, the drum's versions are read anew and the update is offered again.
TEST_F(VanishingDrumTest, ADrumGoneWhileIdleIsReadAgainWhenBack) {
  Connect({});
  auto device = drum_->DeviceHandle();
  driver_->Vanish(device, std::chrono::milliseconds(300), Sim::kSimulatorName);
  ASSERT_TRUE(PumpUntil([&] { return Has("ShowMessage Device disconnected."); }));
  EXPECT_EQ(progress_.calls.back(), "EnableUpdate 0");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  const size_t before = progress_.calls.size();
  ASSERT_TRUE(PumpUntil([&] {
    return progress_.calls.size() > before &&
           progress_.calls.back() == "SetStatus Your current OS is v1.20.";
  }));
  EXPECT_EQ(std::count(progress_.calls.begin() + before, progress_.calls.end(), "EnableUpdate 1"),
            1);
  EXPECT_EQ(drum_->Instrument().Conversation().Count("CQryVersionSpec"), 4u);
}

}  // namespace
}  // namespace Drovik::Test
