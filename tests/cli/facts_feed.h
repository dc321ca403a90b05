// Tells an updater's output what the engine would in an update, facts and
// texts, at times a test sets.
#pragma once

#include <string>

#include "cli/update_output.h"
#include "tests/cli/fed_clock.h"

namespace Drovik::Test {

// Tells an output the facts of an update as the engine would, one change at
// a time. The image: 100,000 bytes in one section, sent 20 bytes a request.
class CFactsFeed {
 public:
  explicit CFactsFeed(Cli::CUpdateOutput& output) : output_(output) {
    facts_.sectionCount = 1;
    facts_.bytesTotal = 100000;
    facts_.blockSize = 20;
    facts_.image = DrumVersion{124, 134};
  }
  void Drum(uint16_t version, uint16_t build, uint32_t mode = 0) {
    DrumState drum;
    drum.os = DrumVersion{version, build};
    drum.mode = mode;
    facts_.before = drum;
    output_.OnUpdateFact(UpdateFact::kDrum, facts_);
  }
  void Phase(UpdatePhase phase) {
    facts_.phase = phase;
    output_.OnUpdateFact(UpdateFact::kPhase, facts_);
  }
  void Sent(uint64_t bytes) {
    facts_.bytesDone = bytes;
    output_.OnUpdateFact(UpdateFact::kSent, facts_);
  }
  void After(uint16_t version, uint16_t build) {
    facts_.after = DrumVersion{version, build};
    output_.OnUpdateFact(UpdateFact::kAfter, facts_);
  }
  void Fail(UpdateFailure failure) {
    facts_.failure = failure;
    Phase(UpdatePhase::kFailed);
  }

 private:
  Cli::CUpdateOutput& output_;
  UpdateFacts facts_;
};

// A whole update of 100,000 bytes sent from 10 s to 60 s, verified at 70 s,
// or failing with error at 40 s.
inline void ShowAWholeUpdate(Cli::CUpdateOutput& output, CFedClock& clock,
                             const std::string& error = "") {
  CFactsFeed feed(output);
  output.SetVersionText("v1.24");
  output.Ports("Drum In", "Drum Out");
  feed.Drum(120, 96);
  output.SetStatus("Your current OS is v1.20.");
  clock.Set(1);
  feed.Phase(UpdatePhase::kRebooting);
  output.ShowMessage("Rebooting to update mode...");
  clock.Set(5);
  output.ShowMessage("Freeing space...");
  feed.Phase(UpdatePhase::kErasing);
  output.SetProgress(0);
  output.SetProgress(5);
  clock.Set(10);
  output.ShowMessage("Sending update...");
  feed.Phase(UpdatePhase::kSending);
  feed.Sent(0);
  for (int second = 11; second <= 60; ++second) {
    clock.Set(second);
    feed.Sent(static_cast<uint64_t>(second - 10) * 2000);
    output.SetProgress(10 + (second - 10) * 90 / 50);
    if (second == 40 && !error.empty()) {
      output.ShowMessage(error);
      return feed.Fail(UpdateFailure::kTimeout);
    }
  }
  output.ShowMessage("Restarting...");
  feed.Phase(UpdatePhase::kRestarting);
  clock.Set(62);
  output.ShowMessage("Waiting for reboot to complete...");
  feed.Phase(UpdatePhase::kVerifying);
  clock.Set(70);
  feed.After(124, 134);
  output.ShowMessage("Update completed successfully.");
  output.SetProgress(100);
  feed.Phase(UpdatePhase::kDone);
}

}  // namespace Drovik::Test
