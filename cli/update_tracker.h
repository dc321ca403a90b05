// Follows an update through what it tells the user, with the time each
// thing was told: its phase, its percentage, and while it sends the image,
// the rate and the time left. The times are given, never read, so that the
// figures follow from what was said when.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "cli/send_plan.h"
#include "cli/update_phase.h"

namespace Drovik::Cli {

using ProgressClock = std::chrono::steady_clock;

struct UpdateSnapshot {
  UpdatePhase phase = UpdatePhase::kConnecting;
  int percent = -1;                      // none told yet
  std::optional<double> bytesPerSecond;  // while sending, once bytes are acknowledged
  std::optional<double> secondsLeft;     // while sending, once 5 % of the blocks are
};

class CUpdateTracker {
 public:
  // The share of the image's blocks acknowledged before the time left is
  // worth saying: earlier, a start's hiccup weighs too much in the rate.
  static constexpr double kTimeLeftAfter = 0.05;

  void SetPlan(CSendPlan plan) { plan_ = std::move(plan); }

  void Text(const std::string& text, ProgressClock::time_point now);
  void Percent(int percent, ProgressClock::time_point now);

  const UpdateSnapshot& Snapshot() const { return snapshot_; }

 private:
  // The time spent sending, over every section sent so far.
  ProgressClock::duration SendingTime(ProgressClock::time_point now) const;

  CSendPlan plan_;
  UpdateSnapshot snapshot_;
  ProgressClock::duration sent_{};          // in sending phases already left
  ProgressClock::time_point sendingSince_;  // when the present one began
};

}  // namespace Drovik::Cli
