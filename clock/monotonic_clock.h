// The programs' own clock: the system's monotonic clock, its tasks run by the
// event loop from one timerfd.
#pragma once

#include "clock/clock.h"
#include "clock/monotonic_timer_queue.h"

namespace Drovik::Clock {

class CMonotonicClock final : public IClock {
 public:
  Time Now() const override;
  bool After(Duration delay, Task task, TaskKey& key) override;
  void Cancel(const TaskKey& key) override;
  void Pause(Duration duration) override;

 private:
  CMonotonicTimerQueue queue_;
};

// Made at first use and never destroyed: a timer may stop as late as the
// program's own static objects go.
CMonotonicClock& Monotonic();

}  // namespace Drovik::Clock
