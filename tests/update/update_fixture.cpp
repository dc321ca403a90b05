/*
 * Runs whole updates against the simulated drum: SetUp installs a fresh in-process driver and logs
 * each outgoing frame's protocol and type bytes with its time, Connect builds the drum, stream and
 * engine and waits for the first reads, and Update starts the update and waits. Settle pumps the
 * test's clock until the engine is idle or quiet.
 */
#include "tests/update/update_fixture.h"

#include "midi/midi_stream.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Test {

const std::vector<std::string> kWholeUpdate = {"Rebooting to update mode...",
                                               "Freeing space...",
                                               "Sending update...",
                                               "Sending update...",
                                               "Restarting...",
                                               "Waiting for reboot to complete...",
                                               "Update completed successfully."};

// Counts only kPhase facts whose phase matches.
int CFactsRecorder::Ended(UpdatePhase end) const {
  int count = 0;
  for (const Told& fact : told) {
    if (fact.what == UpdateFact::kPhase && fact.facts.phase == end) ++count;
  }
  return count;
}

std::vector<UpdatePhase> CFactsRecorder::Phases() const {
  std::vector<UpdatePhase> phases;
  for (const Told& fact : told) {
    if (fact.what == UpdateFact::kPhase) phases.push_back(fact.facts.phase);
  }
  return phases;
}

void UpdateTest::SetUp() {
  sent_.clear();
  sentAt_.clear();
  driver_ = std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
  Efra::MIDI::Driver::UseDriver(driver_);
  port_.SetTrace([this](bool out, const uint8_t* data, size_t size) {
    // Incoming frames are skipped, and so are frames under 7 bytes, which have no byte 6.
    if (!out || size < 7) return;
    sent_.push_back(std::to_string(data[4]) + " " + std::to_string(data[6]));
    sentAt_.push_back(clock_.Now());
  });
}

void UpdateTest::TearDown() {
  // The engine holds pointers to port_ and progress_, so it goes first; the drum, built on
  // driver_, goes before the driver is deselected.
  engine_.reset();
  port_.SetStream(nullptr);
  drum_.reset();
  Efra::MIDI::Driver::UseDriver(nullptr);
}

void UpdateTest::Connect(Sim::CSimSettings settings) {
  settings.rebootMs = 10;
  drum_ = std::make_unique<Sim::CVirtualDrum>(*driver_, settings);
  port_.SetStream(Efra::MIDI::CreateStream({Sim::kSimulatorName, Sim::kSimulatorName}, &port_, -1));
  engine_ = std::make_unique<CUpdateEngine>(&progress_, &port_);
  // A fresh recorder, so Ended and Phases count from this connection on.
  facts_ = CFactsRecorder();
  engine_->SetObserver(&facts_);
  ASSERT_TRUE(engine_->CheckImage(image_.GetData(), image_.GetSize()));
  engine_->OnConnect();
  Settle();
}

void UpdateTest::Update() {
  ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  Settle();
}

// Busy states in which the engine waits on a driver that has stopped count as
// settled once nothing moves for a while.
bool UpdateTest::Settle(std::chrono::milliseconds limit) {
  size_t calls = 0;
  auto quiet = Clock::Now();
  return PumpUntil(
      [&] {
        if (!engine_->IsBusy()) return true;
        if (progress_.calls.size() != calls) {
          calls = progress_.calls.size();
          quiet = Clock::Now();
        }
        // A busy engine whose progress calls have not changed for over a minute counts as settled:
        // if the last call came at 10 s, the wait ends at 70 s.
        return Clock::Now() - quiet > std::chrono::minutes(1);
      },
      limit);
}

}  // namespace Drovik::Test
