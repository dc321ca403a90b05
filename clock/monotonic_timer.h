// A wxTimer's implementation on the monotonic timer queue.
#pragma once

#include "clock/monotonic_timer_queue.h"
#include "clock/toolkit_timer_impl.h"

namespace Drovik::Clock {

class CMonotonicTimer final : public wxTimerImpl {
 public:
  CMonotonicTimer(wxTimer* timer, CMonotonicTimerQueue& queue);
  ~CMonotonicTimer() override;

  bool Start(int milliseconds = -1, bool oneShot = false) override;
  void Stop() override;
  bool IsRunning() const override { return running_; }

  // The queue's word that the deadline has passed; it no longer holds the timer.
  void Expire();

 private:
  CMonotonicTimerQueue& queue_;
  CMonotonicTimerQueue::Key key_;
  bool running_ = false;
};

}  // namespace Drovik::Clock
