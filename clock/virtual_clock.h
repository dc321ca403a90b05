// A clock that moves only when its driver says: a test's or a fuzzer's. Time
// jumps from one deadline to the next, so a whole update with its real
// constants (seconds of pauses, time-outs of twenty) runs in a moment of the
// machine's time, and the same way whatever else the machine is doing.
#pragma once

#include <map>
#include <mutex>

#include "clock/clock.h"

namespace Drovik::Clock {

class CVirtualClock final : public IClock {
 public:
  CVirtualClock();
  ~CVirtualClock() override;
  CVirtualClock(const CVirtualClock&) = delete;
  CVirtualClock& operator=(const CVirtualClock&) = delete;

  Time Now() const override;
  // Any thread; the task runs in RunNext, on the driver's thread.
  bool After(Duration delay, Task task, TaskKey& key) override;
  void Cancel(const TaskKey& key) override;
  // Moves the clock on by duration; tasks that fall due meanwhile wait for
  // the driver, as they wait for a loop that slept.
  void Pause(Duration duration) override;
  bool Driven() const override { return true; }

  // Runs the earliest task if it is due by horizon, first moving the clock to
  // its deadline (never back); false when none is.
  bool RunNext(Time horizon);
  // Moves the clock to when, if that is later, running nothing.
  void MoveTo(Time when);
  // The earliest deadline, or Time::max() when nothing waits.
  Time NextDeadline() const;

 private:
  mutable std::mutex mutex_;
  Time now_;
  uint64_t set_ = 0;
  std::map<TaskKey, Task> tasks_;
};

}  // namespace Drovik::Clock
