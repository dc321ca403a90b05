// The times a test tells the updater's output, instead of the clock's.
#pragma once

#include <chrono>

#include "cli/update_tracker.h"

namespace Drovik::Test {

struct CFedClock {
  Cli::ProgressClock::time_point now{};

  static Cli::ProgressClock::time_point At(double seconds) {
    return Cli::ProgressClock::time_point{} +
           std::chrono::duration_cast<Cli::ProgressClock::duration>(
               std::chrono::duration<double>(seconds));
  }
  void Set(double seconds) { now = At(seconds); }
  // For SetClock: reads this clock as it stands when asked.
  auto Reader() {
    return [this] { return now; };
  }
};

}  // namespace Drovik::Test
