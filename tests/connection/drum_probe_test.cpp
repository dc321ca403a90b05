// Finding the drum among every port of the in-process backend: loopbacks,
// silent devices and a keyboard hear version queries and nothing else. The
// probe's rounds and windows run on a clock the test drives.
#include "connection/drum_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clock/virtual_clock.h"
#include "midi/driver/virtual_driver.h"
#include "midi/midi_stream.h"
#include "sim/sim_instrument.h"
#include "sim/virtual_drum.h"
#include "tests/support/event_recorder.h"
#include "tests/support/virtual_peer.h"

namespace Drovik::Test {
namespace {

using Efra::MIDI::Driver::CVirtualDevice;
using Efra::MIDI::Driver::CVirtualDriver;
using Efra::MIDI::Driver::IVirtualEndpoint;

const std::vector<uint8_t> kQryVersion = {0xF0, 0x33, 0x7F, 0x1A, 0x07, 0x00, 0x00, 0x58, 0xF7};

// Echoes everything the host sends, as a MIDI through port does.
class CLoopback : public CRecordingEndpoint {
 public:
  void OnHostMessage(const std::vector<uint8_t>& message) override {
    CRecordingEndpoint::OnHostMessage(message);
    device->SendToHost(message);
  }
  std::shared_ptr<CVirtualDevice> device;
};

// Hands what the host sends to an instrument.
class CToInstrument : public IVirtualEndpoint {
 public:
  explicit CToInstrument(Sim::CSimInstrument& drum) : drum_(drum) {}
  void OnHostMessage(const std::vector<uint8_t>& message) override { drum_.OnHostMessage(message); }

 private:
  Sim::CSimInstrument& drum_;
};

struct Outcome {
  bool done = false;
  int calls = 0;
  std::vector<DrumPorts> found;
  std::chrono::milliseconds took{0};
  // When done came: could every pair be opened, and was every input closed?
  bool pairOpens = false;
  bool inputsClosed = false;
};

class DrumProbeTest : public testing::Test {
 protected:
  void SetUp() override { Efra::MIDI::Driver::UseDriver(driver_); }
  void TearDown() override { Efra::MIDI::Driver::UseDriver(nullptr); }

  CLoopback& AddLoopback(const std::string& name) {
    auto& loopback = *loopbacks_.emplace_back(std::make_unique<CLoopback>());
    loopback.device = Add(name, &loopback);
    return loopback;
  }
  CRecordingEndpoint& AddSilent(const std::string& name) {
    auto& silent = *silent_.emplace_back(std::make_unique<CRecordingEndpoint>());
    Add(name, &silent);
    return silent;
  }
  std::shared_ptr<CVirtualDevice> Add(const std::string& name, IVirtualEndpoint* endpoint) {
    auto device = driver_->AddDevice(name, endpoint);
    devices_.push_back(device.get());
    return device;
  }

  // linger: how long the probe is kept after done, to see that done comes once.
  Outcome Probe(std::chrono::milliseconds linger = std::chrono::milliseconds(0)) {
    Outcome outcome;
    const auto start = Drovik::Clock::Now();
    CDrumProbe probe;
    probe.Start([&](const std::vector<DrumPorts>& found) {
      outcome.took =
          std::chrono::duration_cast<std::chrono::milliseconds>(Drovik::Clock::Now() - start);
      outcome.done = true;
      ++outcome.calls;
      outcome.found = found;
      outcome.inputsClosed = true;
      for (CVirtualDevice* device : devices_) outcome.inputsClosed &= !device->HostInputOpen();
      outcome.pairOpens = !found.empty();
      for (const DrumPorts& pair : found) {
        auto stream = Efra::MIDI::CreateStream({pair.in, pair.out}, &recorder_, -1);
        outcome.pairOpens &= stream && stream->HasInput() && stream->HasOutput();
      }
    });
    if (PumpUntil([&] { return outcome.done; }, std::chrono::seconds(10))) PumpFor(linger);
    return outcome;
  }

  static void ExpectOnlyQueries(CRecordingEndpoint& endpoint) {
    EXPECT_TRUE(endpoint.WaitFor(1));
    for (const auto& message : endpoint.Received()) EXPECT_EQ(message, kQryVersion);
  }
  static void ExpectOnlyQueries(const Sim::CSimInstrument& drum) {
    size_t queries = 0;
    for (const auto& entry : drum.Conversation().Entries()) {
      if (!entry.fromHost) continue;
      EXPECT_EQ(entry.message, "CQryVersion");
      ++queries;
    }
    EXPECT_GE(queries, 1u);
  }

  // First: everything after it runs on it, and goes before it.
  Drovik::Clock::CVirtualClock clock_;
  const Drovik::Clock::CUseClock useClock_{clock_};
  std::shared_ptr<CVirtualDriver> driver_ = std::make_shared<CVirtualDriver>();
  std::vector<CVirtualDevice*> devices_;
  std::vector<std::unique_ptr<CLoopback>> loopbacks_;
  std::vector<std::unique_ptr<CRecordingEndpoint>> silent_;
  CEventRecorder recorder_;
};

TEST_F(DrumProbeTest, FindsTheDrumAmongALoopbackASilentDeviceAndAKeyboard) {
  CLoopback& through = AddLoopback("Midi Through Port-0");
  CRecordingEndpoint& keyboard1 = AddSilent("Keyboard MIDI 1");
  Sim::CVirtualDrum drum(*driver_);
  devices_.push_back(&drum.Device());
  CRecordingEndpoint& keyboard2 = AddSilent("Keyboard MIDI 2");
  CRecordingEndpoint& silent = AddSilent("Silent Synth");

  const Outcome outcome = Probe(std::chrono::milliseconds(2 * CDrumProbe::kConfirmMs));

  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.calls, 1);
  ASSERT_EQ(outcome.found.size(), 1u);
  EXPECT_EQ(outcome.found[0].in, Sim::kSimulatorName);
  EXPECT_EQ(outcome.found[0].out, Sim::kSimulatorName);
  EXPECT_TRUE(outcome.inputsClosed);
  EXPECT_TRUE(outcome.pairOpens);
  for (CRecordingEndpoint* other :
       {static_cast<CRecordingEndpoint*>(&through), &keyboard1, &keyboard2, &silent}) {
    ExpectOnlyQueries(*other);
  }
  ExpectOnlyQueries(drum.Instrument());
}

TEST_F(DrumProbeTest, WithoutADrumFindsNothing) {
  CLoopback& through = AddLoopback("Midi Through Port-0");
  CRecordingEndpoint& keyboard1 = AddSilent("Keyboard MIDI 1");
  CRecordingEndpoint& keyboard2 = AddSilent("Keyboard MIDI 2");

  const Outcome outcome = Probe();

  ASSERT_TRUE(outcome.done);
  EXPECT_TRUE(outcome.found.empty());
  EXPECT_TRUE(outcome.inputsClosed);
  // Nothing replied, so nothing was asked again: the echo is no reply.
  for (CRecordingEndpoint* other :
       {static_cast<CRecordingEndpoint*>(&through), &keyboard1, &keyboard2}) {
    ASSERT_TRUE(other->WaitFor(1));
    EXPECT_EQ(other->Received(), std::vector<std::vector<uint8_t>>{kQryVersion});
  }
}

TEST_F(DrumProbeTest, WithoutAnyPortFindsNothing) {
  const Outcome outcome = Probe();
  ASSERT_TRUE(outcome.done);
  EXPECT_TRUE(outcome.found.empty());
}

TEST_F(DrumProbeTest, DestroyedWhileRunningClosesItsPortsAndSaysNothing) {
  AddLoopback("Midi Through Port-0");
  Sim::CVirtualDrum drum(*driver_);
  devices_.push_back(&drum.Device());
  bool called = false;
  {
    CDrumProbe probe;
    probe.Start([&](const std::vector<DrumPorts>&) { called = true; });
    ASSERT_TRUE(
        PumpUntil([&] { return drum.Instrument().Conversation().Count("CQryVersion") > 0; }));
  }
  for (CVirtualDevice* device : devices_) EXPECT_FALSE(device->HostInputOpen());
  auto stream =
      Efra::MIDI::CreateStream({Sim::kSimulatorName, Sim::kSimulatorName}, &recorder_, -1);
  EXPECT_TRUE(stream && stream->HasInput() && stream->HasOutput());
  PumpFor(std::chrono::milliseconds(CDrumProbe::kRoundMs + CDrumProbe::kConfirmMs));
  EXPECT_FALSE(called);
}

// An owner drops the probe once it has its answer.
TEST_F(DrumProbeTest, DoneMayDeleteTheProbe) {
  Sim::CVirtualDrum drum(*driver_);
  auto probe = std::make_unique<CDrumProbe>();
  std::vector<DrumPorts> found;
  probe->Start([&](const std::vector<DrumPorts>& ports) {
    found = ports;
    probe.reset();
  });
  ASSERT_TRUE(PumpUntil([&] { return probe == nullptr; }));
  EXPECT_EQ(found.size(), 1u);
}

// Each reply of the drum reaches the host 50 ms after its question.
TEST_F(DrumProbeTest, FindsTheDrumAmongSixteenOtherPorts) {
  for (int i = 0; i < 4; ++i) AddLoopback("Midi Through Port-" + std::to_string(i));
  for (int i = 1; i <= 6; ++i) AddSilent("Synth " + std::to_string(i));
  Sim::CVirtualDrum drum(*driver_);
  Efra::MIDI::Driver::LinkFaults slow;
  slow.delay = std::chrono::milliseconds(50);
  drum.Device().SetFaults(slow, {});
  for (int i = 1; i <= 6; ++i) AddSilent("Keyboard MIDI " + std::to_string(i));

  const Outcome outcome = Probe();

  ASSERT_EQ(outcome.found.size(), 1u);
  EXPECT_EQ(outcome.found[0].in, Sim::kSimulatorName);
  EXPECT_EQ(outcome.found[0].out, Sim::kSimulatorName);
  std::cout << "[ probe    ] 16 other ports: found in " << outcome.took.count() << " ms\n";
  for (auto& loopback : loopbacks_) ExpectOnlyQueries(*loopback);
  for (auto& silent : silent_) ExpectOnlyQueries(*silent);
  ExpectOnlyQueries(drum.Instrument());
}

// The drum answers on "Drum In 3" what reaches it through "Drum Out 3"; what
// the host sends to "Drum In 3" goes nowhere.
TEST_F(DrumProbeTest, PairsADrumWhoseInputAndOutputNamesDiffer) {
  CLoopback& through = AddLoopback("Midi Through Port-0");
  CRecordingEndpoint drumInSide;
  std::shared_ptr<CVirtualDevice> drumIn = Add("Drum In 3", &drumInSide);
  Sim::CSimInstrument drum(
      {}, nullptr, 0, [drumIn](const std::vector<uint8_t>& frame) { drumIn->SendToHost(frame); });
  CToInstrument toDrum(drum);
  CRecordingEndpoint& pad = AddSilent("Drum Pad");
  Add("Drum Out 3", &toDrum);
  CRecordingEndpoint& keyboard = AddSilent("Keyboard MIDI 1");

  const Outcome outcome = Probe();

  ASSERT_EQ(outcome.found.size(), 1u);
  EXPECT_EQ(outcome.found[0].in, "Drum In 3");
  EXPECT_EQ(outcome.found[0].out, "Drum Out 3");
  EXPECT_TRUE(outcome.pairOpens);
  std::cout << "[ probe    ] names differ: found in " << outcome.took.count() << " ms\n";
  for (CRecordingEndpoint* other :
       {static_cast<CRecordingEndpoint*>(&through), &drumInSide, &pad, &keyboard}) {
    ExpectOnlyQueries(*other);
  }
  ExpectOnlyQueries(drum);
  // Its own name was asked first, and again in the round: two queries, no reply.
  EXPECT_EQ(drumInSide.Received().size(), 2u);
}

// A drum that answers late: its answer to its own output, asked first, comes
// after that output's window, while the next output is asked. That answer
// never pairs the next output; a drum slower than the round is not found.
TEST_F(DrumProbeTest, ALateAnswerNeverPairsTheOutputAskedAfter) {
  struct Case {
    int delayMs;
    bool found;
  };
  const Case cases[] = {{0, true}, {120, true}, {CDrumProbe::kConfirmMs + 30, true}, {600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delayMs);
    driver_ = std::make_shared<CVirtualDriver>();
    Efra::MIDI::Driver::UseDriver(driver_);
    devices_.clear();
    loopbacks_.clear();
    silent_.clear();
    Sim::CVirtualDrum drum(*driver_);
    Efra::MIDI::Driver::LinkFaults slow;
    slow.delay = std::chrono::milliseconds(c.delayMs);
    drum.Device().SetFaults(slow, {});
    AddSilent("Keyboard MIDI 1");
    AddSilent("Synth 2");

    const Outcome outcome = Probe();

    ASSERT_TRUE(outcome.done);
    for (const DrumPorts& pair : outcome.found) {
      EXPECT_EQ(pair.in, Sim::kSimulatorName);
      EXPECT_EQ(pair.out, Sim::kSimulatorName);
    }
    EXPECT_EQ(outcome.found.size(), c.found ? 1u : 0u);
    for (auto& silent : silent_) ExpectOnlyQueries(*silent);
    // The late answers come before the next case's driver is in use.
    PumpFor(std::chrono::milliseconds(c.delayMs + 50));
  }
}

// Two drums on one MIDI system: both are reported, each with its own output,
// and which one to update is left to the user.
TEST_F(DrumProbeTest, TwoDrumsAnsweringAreBothReported) {
  CLoopback& through = AddLoopback("Midi Through Port-0");
  Sim::CVirtualDrum first(*driver_);
  devices_.push_back(&first.Device());
  CRecordingEndpoint secondInSide;
  std::shared_ptr<CVirtualDevice> secondIn = Add("Drum In 3", &secondInSide);
  Sim::CSimInstrument second({}, nullptr, 0, [secondIn](const std::vector<uint8_t>& frame) {
    secondIn->SendToHost(frame);
  });
  CToInstrument toSecond(second);
  Add("Drum Out 3", &toSecond);
  CRecordingEndpoint& keyboard = AddSilent("Keyboard MIDI 1");

  const Outcome outcome = Probe();

  ASSERT_TRUE(outcome.done);
  std::set<std::pair<std::string, std::string>> pairs;
  for (const DrumPorts& pair : outcome.found) pairs.insert({pair.in, pair.out});
  EXPECT_EQ(pairs, (std::set<std::pair<std::string, std::string>>{
                       {Sim::kSimulatorName, Sim::kSimulatorName}, {"Drum In 3", "Drum Out 3"}}));
  EXPECT_EQ(outcome.found.size(), 2u);
  EXPECT_TRUE(outcome.pairOpens);
  EXPECT_TRUE(outcome.inputsClosed);
  for (CRecordingEndpoint* other :
       {static_cast<CRecordingEndpoint*>(&through), &secondInSide, &keyboard}) {
    ExpectOnlyQueries(*other);
  }
  ExpectOnlyQueries(first.Instrument());
  ExpectOnlyQueries(second);
}

}  // namespace
}  // namespace Drovik::Test
