// Follows an update through the facts the engine and the driver tell, with
// the time each was told: its phase, its percentage, the bytes acknowledged
// and, while the image is sent, the rate and the time left. The times are
// given, never read, so that the figures follow from what was told when.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "update/rate_window.h"
#include "update/update_facts.h"

namespace Drovik {

using ProgressClock = std::chrono::steady_clock;

struct UpdateSnapshot {
  UpdatePhase phase = UpdatePhase::kConnecting;
  int percent = -1;  // none told yet
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;               // 0 until the transfer has begun
  std::optional<double> bytesPerSecond;  // while sending, over the last seconds
  std::optional<double> secondsLeft;     // while sending, once 5 % of the bytes are
  // The last phase before the update failed or stopped; the phase itself
  // while it runs.
  UpdatePhase lastActive = UpdatePhase::kConnecting;
};

class CUpdateTracker {
 public:
  void Fact(UpdateFact what, const UpdateFacts& facts, ProgressClock::time_point now);
  // The window's percentage, as the engine tells it.
  void Percent(int percent) { snapshot_.percent = percent; }

  const UpdateSnapshot& Snapshot() const { return snapshot_; }
  // The bytes acknowledged over the whole time spent sending, pauses between
  // sections left out; none before a byte is.
  std::optional<double> AverageRate(ProgressClock::time_point now) const;

 private:
  void Sending(bool sending, ProgressClock::time_point now);

  UpdateSnapshot snapshot_;
  CRateWindow window_;
  ProgressClock::duration sent_{};          // in sending phases already left
  ProgressClock::time_point sendingSince_;  // when the present one began
  bool sending_ = false;
};

}  // namespace Drovik
