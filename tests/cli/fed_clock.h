// The times a test tells the updater's output, instead of the clock's.
#pragma once

#include <chrono>

#include "update/update_tracker.h"

namespace Drovik::Test {

struct CFedClock {
  ProgressClock::time_point now{};

  static ProgressClock::time_point At(double seconds) {
    return ProgressClock::time_point{} +
           std::chrono::duration_cast<ProgressClock::duration>(
               std::chrono::duration<double>(seconds));
  }
  void Set(double seconds) { now = At(seconds); }
  // For SetClock: reads this clock as it stands when asked.
  auto Reader() {
    return [this] { return now; };
  }
};

}  // namespace Drovik::Test
