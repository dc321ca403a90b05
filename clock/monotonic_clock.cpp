/*
 * Reads steady_clock, sleeps the calling thread to pause, and hands tasks to its timer queue,
 * which the event loop runs.
 */
#include "clock/monotonic_clock.h"

#include <thread>

namespace Drovik::Clock {

Time CMonotonicClock::Now() const {
  return std::chrono::steady_clock::now();
}

bool CMonotonicClock::After(Duration delay, Task task, TaskKey& key) {
  return queue_.Add(delay, std::move(task), key);
}

// A key no longer queued erases nothing, so a late cancel does no harm.
void CMonotonicClock::Cancel(const TaskKey& key) {
  queue_.Remove(key);
}

void CMonotonicClock::Pause(Duration duration) {
  std::this_thread::sleep_for(duration);
}

CMonotonicClock& Monotonic() {
  static CMonotonicClock* const clock = new CMonotonicClock;
  return *clock;
}

}  // namespace Drovik::Clock
