// The deadlines of the console programs' timers on the monotonic clock: one
// timerfd, armed for the earliest of them, which the console event loop
// watches. A wall clock set forward or back (time sync after resume) neither
// fires a pending time-out early nor stretches it.
#pragma once

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "clock/clock.h"

namespace Drovik::Clock {

class CMonotonicTimerQueue final : private wxEventLoopSourceHandler {
 public:
  using Key = TaskKey;

  CMonotonicTimerQueue();
  ~CMonotonicTimerQueue() override;
  CMonotonicTimerQueue(const CMonotonicTimerQueue&) = delete;
  CMonotonicTimerQueue& operator=(const CMonotonicTimerQueue&) = delete;

  // Schedules task delay from now; false when no event loop can hear the
  // queue. key receives what Remove takes. The loop's thread only.
  bool Add(Duration delay, Task task, Key& key);
  void Remove(const Key& key);

 private:
  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}
  void Arm();

  int fd_ = -1;
  std::unique_ptr<wxEventLoopSource> source_;
  std::map<Key, Task> due_;
  uint64_t added_ = 0;  // orders equal deadlines by when they were set
};

}  // namespace Drovik::Clock
