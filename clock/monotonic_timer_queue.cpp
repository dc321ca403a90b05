#include "clock/monotonic_timer_queue.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>

namespace Drovik::Clock {
namespace {

using std::chrono::steady_clock;

// The timerfd is armed relative to now: an absolute time would be another
// reading of the same clock, and tools that fake clocks translate only those.
itimerspec In(steady_clock::duration wait) {
  const auto ns = std::max<int64_t>(
      1, std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count());  // 0 would disarm
  itimerspec setting{};
  setting.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
  setting.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
  return setting;
}

}  // namespace

CMonotonicTimerQueue::CMonotonicTimerQueue()
    : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

CMonotonicTimerQueue::~CMonotonicTimerQueue() {
  source_.reset();
  if (fd_ >= 0) close(fd_);
}

// The loop is asked to watch the queue at the first timer, when the
// application's traits, which hold the queue, are complete.
bool CMonotonicTimerQueue::Add(Duration delay, Task task, Key& key) {
  if (fd_ < 0) return false;
  if (!source_) source_.reset(wxEventLoopBase::AddSourceForFD(fd_, this, wxEVENT_SOURCE_INPUT));
  if (!source_) return false;
  key = {steady_clock::now() + std::max(Duration::zero(), delay), added_++};
  const bool earliest = due_.empty() || key < due_.begin()->first;
  due_.emplace(key, std::move(task));
  if (earliest) Arm();
  return true;
}

void CMonotonicTimerQueue::Remove(const Key& key) {
  due_.erase(key);
}

// A task set while due ones run (periodic, or restarted by its own
// handler) waits for the next pass, however short its period. Each is taken
// from the queue before it fires, since it may cancel others.
void CMonotonicTimerQueue::OnReadWaiting() {
  uint64_t expirations;
  while (read(fd_, &expirations, sizeof expirations) > 0) {
  }
  const auto now = steady_clock::now();
  const uint64_t pass = added_;
  while (!due_.empty()) {
    const auto first = due_.begin();
    if (first->first.first > now || first->first.second >= pass) break;
    const Task task = std::move(first->second);
    due_.erase(first);
    task();
  }
  Arm();
}

void CMonotonicTimerQueue::Arm() {
  if (due_.empty()) return;
  const itimerspec setting = In(due_.begin()->first.first - steady_clock::now());
  timerfd_settime(fd_, 0, &setting, nullptr);
}

}  // namespace Drovik::Clock
