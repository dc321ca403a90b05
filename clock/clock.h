// The one clock every timer and pause of the programs reads: the monotonic
// clock, or a clock that a test or a fuzzer drives, in force for as long as
// a CUseClock lives.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace Drovik::Clock {

using Time = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;
using Task = std::function<void()>;
// A task's place: its deadline, then the order in which it was set.
using TaskKey = std::pair<Time, uint64_t>;

class IClock {
 public:
  virtual ~IClock() = default;

  virtual Time Now() const = 0;
  // Runs task on the event loop's thread once delay has passed; tasks due at
  // the same time run in the order they were set. key receives what Cancel
  // takes. False when no event loop can run it.
  virtual bool After(Duration delay, Task task, TaskKey& key) = 0;
  // A task not yet run never runs; one already run is left alone.
  virtual void Cancel(const TaskKey& key) = 0;
  // Holds the caller for duration, as a sleep would: nothing else runs.
  virtual void Pause(Duration duration) = 0;
  // True for a clock that moves only when its driver moves it: a thread
  // that waits on it would never wake, so what waits for time runs as its
  // tasks instead.
  virtual bool Driven() const { return false; }
};

// The clock in force.
IClock& Current();
Time Now();
void Pause(Duration duration);
// The clock in force if a driver drives it, else null.
IClock* DrivenClock();
// Whether clock still exists: a timer set on a driven clock that has gone
// has nothing to cancel. A clock that can go says so at its birth and end.
bool Alive(const IClock* clock);
void Born(const IClock* clock);
void Gone(const IClock* clock);

// Puts clock in force while it lives, then the one it found.
class CUseClock {
 public:
  explicit CUseClock(IClock& clock);
  ~CUseClock();
  CUseClock(const CUseClock&) = delete;
  CUseClock& operator=(const CUseClock&) = delete;

 private:
  IClock* const found_;
};

}  // namespace Drovik::Clock
