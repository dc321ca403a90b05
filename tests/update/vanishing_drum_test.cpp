// The drum's ports going away and coming back, through the connection that
// opens them and watches them, against the simulated drum on the in-process
// backend, with the real time constants (25 s a restart may take, the 2.5 s
// pause, a restarted drum asked again every second) on a clock the test
// drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clock/virtual_clock.h"
#include "connection/drum_connection.h"
#include "image/bin_resource.h"
#include "midi/driver/virtual_driver.h"
#include "sim/virtual_drum.h"
#include "tests/support/event_recorder.h"
#include "tests/support/progress_recorder.h"
#include "tests/update/update_fixture.h"

namespace Drovik::Test {
namespace {

using Sim::CSimSettings;
namespace Driver = Efra::MIDI::Driver;

const char kTimeout[] = "ERROR: Timeout: No reply from drum. Please try again.";

// The in-process devices, whose ports refuse to be opened a number of times,
// as a port still busy while the MIDI system lists it again may.
class CBusyPortsDriver : public Driver::IDriver {
 public:
  explicit CBusyPortsDriver(std::shared_ptr<Driver::CVirtualDriver> devices)
      : devices_(std::move(devices)) {}
  std::vector<std::string> InputNames() override { return devices_->InputNames(); }
  std::vector<std::string> OutputNames() override { return devices_->OutputNames(); }
  Driver::Result OpenInput(int id, Efra::MIDI::IMIDIIn* sink,
                           std::unique_ptr<Driver::CInputPort>& port) override {
    if (refusals > 0) {
      --refusals;
      return Driver::kAllocated;
    }
    return devices_->OpenInput(id, sink, port);
  }
  Driver::Result OpenOutput(int id, Efra::MIDI::IMIDIOut* sink,
                            std::unique_ptr<Driver::COutputPort>& port) override {
    return devices_->OpenOutput(id, sink, port);
  }

  int refusals = 0;  // opens of an input still to refuse

 private:
  std::shared_ptr<Driver::CVirtualDriver> devices_;
};

class VanishingDrumTest : public testing::Test {
 protected:
  void SetUp() override {
    driver_ = std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
    busy_ = std::make_shared<CBusyPortsDriver>(driver_);
    Efra::MIDI::Driver::UseDriver(busy_);
  }
  void TearDown() override {
    connection_.reset();
    engine_.reset();
    port_.SetStream(nullptr);
    drum_.reset();
    Efra::MIDI::Driver::UseDriver(nullptr);
  }

  // Starts the drum, whose restarts take rebootMs, and opens its ports
  // through the connection.
  void Open(CSimSettings settings, uint32_t rebootMs = 10) {
    settings.rebootMs = rebootMs;
    versionQueries_ = 0;
    port_.SetTrace([this](bool out, const uint8_t* frame, size_t size) {
      if (out && size >= 7 && frame[4] == 7 && frame[6] == 0) ++versionQueries_;
    });
    drum_ = std::make_unique<Sim::CVirtualDrum>(*driver_, settings);
    engine_ = std::make_unique<CUpdateEngine>(&progress_, &port_);
    engine_->SetObserver(&facts_);
    connection_ = std::make_unique<CDrumConnection>(port_, *engine_);
    ASSERT_TRUE(engine_->CheckImage(image_.GetData(), image_.GetSize()));
    std::string error;
    ASSERT_TRUE(connection_->Open(Sim::kSimulatorName, Sim::kSimulatorName, error)) << error;
  }
  // Opens, and waits for the drum's versions.
  void Connect(CSimSettings settings, uint32_t rebootMs = 10) {
    ASSERT_NO_FATAL_FAILURE(Open(settings, rebootMs));
    ASSERT_TRUE(PumpUntil([&] { return Has("EnableUpdate 1"); }));
  }
  // Starts over with a new drum.
  void Renew() {
    TearDown();
    progress_ = CProgressRecorder();
    SetUp();
  }

  // Presses Update and waits until the engine has finished, one way or the other.
  void Update() {
    ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
    ASSERT_TRUE(PumpUntil([&] { return !engine_->IsBusy(); }, std::chrono::seconds(120)));
  }

  bool Has(const std::string& call) const {
    return std::find(progress_.calls.begin(), progress_.calls.end(), call) != progress_.calls.end();
  }

  // First: everything after it runs on it, and goes before it.
  Clock::CVirtualClock clock_;
  const Clock::CUseClock useClock_{clock_};
  const CBinResource image_;
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_;
  std::shared_ptr<CBusyPortsDriver> busy_;  // the driver the host uses
  std::unique_ptr<Sim::CVirtualDrum> drum_;
  CProgressRecorder progress_;
  CFactsRecorder facts_;
  CPort port_;
  std::unique_ptr<CUpdateEngine> engine_;
  std::unique_ptr<CDrumConnection> connection_;
  int versionQueries_ = 0;  // CQryVersion sent
};

// Gone for a moment at each restart, under the same name or another number:
// the ports are opened again when they are back, and the update verifies.
TEST_F(VanishingDrumTest, ADrumGoneAtEachRestartIsUpdated) {
  const struct {
    const char* name;
    uint32_t vanishMs;
    bool renumber;
  } cases[] = {
      {"gone for 1 s", 1000, false},
      {"gone for 8 s", 8000, false},
      {"gone for 8 s, back renumbered", 8000, true},
  };
  for (const auto& c : cases) {
    CSimSettings settings;
    settings.faults.vanishMs = c.vanishMs;
    settings.faults.vanishRenumber = c.renumber;
    Renew();
    Connect(settings);
    const int finished = facts_.Ended(UpdatePhase::kDone);
    Update();
    EXPECT_EQ(progress_.Messages(), kWholeUpdate) << c.name;
    EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle) << c.name;
    EXPECT_EQ(facts_.Ended(UpdatePhase::kDone), finished + 1) << c.name;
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
  // The mode after connecting, and before the update.
  EXPECT_EQ(drum_->Instrument().Conversation().Count("CQryVersion"), 2u)
      << "nothing is asked of a drum that is not there";
}

// A USB drum lists its ports again before its firmware listens: it is asked
// again until it answers, for as long as the window from the reboot request
// lasts, whether its ports went away or not.
TEST_F(VanishingDrumTest, ADrumDeafForAWhileAfterItsRestartIsAskedUntilItAnswers) {
  const struct {
    const char* name;
    uint32_t vanishMs;  // from the reboot request until the ports are back
    uint32_t rebootMs;  // from the reboot request until it answers
    bool updated;
  } cases[] = {
      // The watch (every 250 ms) sees the ports back while the drum is still deaf.
      {"ports back after 8.1 s, answering 0.8 s later", 8100, 8900, true},
      {"ports kept, answering after 8 s", 0, 8000, true},
      {"ports back after 8.1 s, answering after the window", 8100, 30000, false},
  };
  for (const auto& c : cases) {
    Renew();
    CSimSettings settings;
    settings.faults.vanishMs = c.vanishMs;
    Connect(settings, c.rebootMs);
    Update();
    const auto messages = progress_.Messages();
    if (c.updated) {
      EXPECT_EQ(messages, kWholeUpdate) << c.name;
      EXPECT_TRUE(drum_->Instrument().Summary().holdsImage) << c.name;
    } else {
      EXPECT_EQ(messages.back(), kTimeout) << c.name;
      EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed) << c.name;
    }
    // After connecting, before the update, then several while the drum is deaf.
    EXPECT_GE(versionQueries_, 5) << c.name;
  }
}

// Unplugged in the middle of the transfer, the drum is lost at once: no
// 20-second wait for an acknowledgement that cannot come.
TEST_F(VanishingDrumTest, ADrumGoneDuringTheTransferIsLostAtOnce) {
  Connect({});
  // Over USB-MIDI the transfer lasts long enough to be caught in it; without a
  // link's time the whole image is written in a fraction of a second.
  drum_->Device().SetLinkModel(Efra::MIDI::Driver::LinkModel::kUsbFullSpeed);
  ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == CUpdateEngine::kTransferring; }));
  const int failures = facts_.Ended(UpdatePhase::kFailed);
  driver_->RemoveDevice(drum_->DeviceHandle());
  ASSERT_TRUE(PumpUntil([&] { return !engine_->IsBusy(); }));
  EXPECT_EQ(progress_.Messages().back(), "ERROR: Lost contact with Device.");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
  EXPECT_EQ(facts_.Ended(UpdatePhase::kFailed), failures + 1);
}

// Unplugged while idle: the window says so and offers no update; plugged in
// again, the drum's versions are read anew and the update is offered again.
TEST_F(VanishingDrumTest, ADrumGoneWhileIdleIsReadAgainWhenBack) {
  Connect({});
  auto device = drum_->DeviceHandle();
  driver_->Vanish(device, std::chrono::milliseconds(6000), Sim::kSimulatorName);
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

// Gone while it is asked what it runs, the drum is read again when back: its
// versions are not lost with the question.
TEST_F(VanishingDrumTest, ADrumGoneWhileItsVersionsAreReadIsReadAgainWhenBack) {
  const struct {
    const char* name;
    Sim::NthRequest unanswered;  // the question the drum goes away during
    int state;
  } cases[] = {
      {"the OS version", {{7, 6}, 1}, CUpdateEngine::kQueryOSVersion},
      {"the boot loader's", {{7, 6}, 2}, CUpdateEngine::kQueryBootVersion},
      {"the mode", {{7, 0}, 1}, CUpdateEngine::kQueryMode},
  };
  for (const auto& c : cases) {
    Renew();
    CSimSettings settings;
    settings.faults.noReply.push_back(c.unanswered);
    Open(settings);
    // The question has reached the drum, which lets it go unanswered.
    ASSERT_TRUE(PumpUntil([&] {
      return engine_->GetState() == c.state &&
             drum_->Instrument().Conversation().Count("(lost)") == 1;
    })) << c.name;
    // The watch polls every 250 ms: the ports stay away for several polls,
    // and the question's time-out does not end the wait before one sees them go.
    driver_->Vanish(drum_->DeviceHandle(), std::chrono::milliseconds(2000), Sim::kSimulatorName);
    ASSERT_TRUE(PumpUntil([&] { return Has("SetStatus Your current OS is v1.20."); })) << c.name;
    EXPECT_TRUE(Has("ShowMessage Device disconnected.")) << c.name;
    EXPECT_EQ(progress_.calls.back(), "SetStatus Your current OS is v1.20.") << c.name;
    EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle) << c.name;
  }
}

// Ports listed again may still be busy for a moment: a failed open is tried
// again at the next poll, while idle as during a restart.
TEST_F(VanishingDrumTest, APortThatDoesNotOpenAtOnceIsOpenedLater) {
  Connect({});
  driver_->Vanish(drum_->DeviceHandle(), std::chrono::milliseconds(20000), Sim::kSimulatorName);
  ASSERT_TRUE(PumpUntil([&] { return Has("ShowMessage Device disconnected."); }));
  busy_->refusals = 2;
  const size_t before = progress_.calls.size();
  ASSERT_TRUE(PumpUntil([&] {
    return progress_.calls.size() > before &&
           progress_.calls.back() == "SetStatus Your current OS is v1.20.";
  }));
  EXPECT_EQ(busy_->refusals, 0);

  Renew();
  CSimSettings settings;
  settings.faults.vanishMs = 4000;
  Connect(settings);
  busy_->refusals = 1;
  Update();
  EXPECT_EQ(progress_.Messages(), kWholeUpdate);
  EXPECT_EQ(busy_->refusals, 0);
}

}  // namespace
}  // namespace Drovik::Test
