#include "clock/virtual_clock.h"

#include <algorithm>

namespace Drovik::Clock {

// Time starts well after the epoch, as a system's monotonic clock does, so
// that code which subtracts from now never goes below it.
CVirtualClock::CVirtualClock() : now_(Time() + std::chrono::hours(24)) {
  Born(this);
}

CVirtualClock::~CVirtualClock() {
  Gone(this);
}

Time CVirtualClock::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

bool CVirtualClock::After(Duration delay, Task task, TaskKey& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  key = {now_ + std::max(Duration::zero(), delay), set_++};
  tasks_.emplace(key, std::move(task));
  return true;
}

void CVirtualClock::Cancel(const TaskKey& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.erase(key);
}

void CVirtualClock::Pause(Duration duration) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ += std::max(Duration::zero(), duration);
}

// The task leaves the queue before it runs: it may cancel others, set new
// ones, or pause.
bool CVirtualClock::RunNext(Time horizon) {
  Task task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (tasks_.empty()) return false;
    const auto first = tasks_.begin();
    if (first->first.first > horizon) return false;
    now_ = std::max(now_, first->first.first);
    task = std::move(first->second);
    tasks_.erase(first);
  }
  task();
  return true;
}

void CVirtualClock::MoveTo(Time when) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ = std::max(now_, when);
}

Time CVirtualClock::NextDeadline() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.empty() ? Time::max() : tasks_.begin()->first.first;
}

}  // namespace Drovik::Clock
