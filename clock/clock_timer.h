// A wxTimer's implementation on the clock in force when it starts.
#pragma once

#include "clock/clock.h"
#include "clock/toolkit_timer_impl.h"

namespace Drovik::Clock {

class CClockTimer final : public wxTimerImpl {
 public:
  explicit CClockTimer(wxTimer* timer);
  ~CClockTimer() override;

  bool Start(int milliseconds = -1, bool oneShot = false) override;
  void Stop() override;
  bool IsRunning() const override { return running_; }

 private:
  bool Set();
  // The clock's word that the deadline has passed; it no longer holds the task.
  void Expire();

  IClock* clock_ = nullptr;
  TaskKey key_;
  bool running_ = false;
};

}  // namespace Drovik::Clock
