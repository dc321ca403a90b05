// The whole update on this machine: the real port, protocols, engine and
// driver over the in-process MIDI backend, against the simulated drum, with
// the real time constants on a clock the test drives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clock/virtual_clock.h"
#include "image/bin_resource.h"
#include "midi/driver/virtual_driver.h"
#include "sim/virtual_drum.h"
#include "tests/support/progress_recorder.h"
#include "update/port.h"
#include "update/update_engine.h"
#include "update/update_facts.h"

namespace Drovik::Test {

// What the window is told, in order, in a whole update of a drum that starts
// in its OS.
extern const std::vector<std::string> kWholeUpdate;

// Every fact the engine and the driver tell, in order, with the facts as
// they stood then.
class CFactsRecorder final : public IUpdateObserver {
 public:
  void OnUpdateFact(UpdateFact what, const UpdateFacts& facts) override {
    told.push_back({what, facts});
  }
  // The phases entered, in order.
  std::vector<UpdatePhase> Phases() const;
  // How often an update ended so: kDone verified, kFailed failed.
  int Ended(UpdatePhase end) const;

  struct Told {
    UpdateFact what;
    UpdateFacts facts;
  };
  std::vector<Told> told;
};

class UpdateTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the drum with these settings, connects, and waits for the versions.
  void Connect(Sim::CSimSettings settings = {});
  // Presses Update and waits until the engine is no longer busy.
  void Update();
  // Waits until the engine is neither busy nor waiting for the drum.
  bool Settle(std::chrono::milliseconds limit = std::chrono::seconds(120));
  Sim::CSimInstrument& Drum() { return drum_->Instrument(); }
  // Frames the host sent, as "protocol type" pairs, e.g. "7 0" for CQryVersion.
  std::vector<std::string> Sent() const { return sent_; }
  // When each of them was sent, on the test's clock.
  std::vector<Clock::Time> SentAt() const { return sentAt_; }

  // First: everything after it runs on it, and goes before it.
  Clock::CVirtualClock clock_;
  const Clock::CUseClock useClock_{clock_};
  const CBinResource image_;
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_;
  std::unique_ptr<Sim::CVirtualDrum> drum_;
  CProgressRecorder progress_;
  CFactsRecorder facts_;
  CPort port_;
  std::unique_ptr<CUpdateEngine> engine_;
  std::vector<std::string> sent_;
  std::vector<Clock::Time> sentAt_;
};

}  // namespace Drovik::Test
