#include "clock/clock_timer.h"

#include <algorithm>

namespace Drovik::Clock {

CClockTimer::CClockTimer(wxTimer* timer) : wxTimerImpl(timer) {}

CClockTimer::~CClockTimer() {
  Stop();
}

bool CClockTimer::Start(int milliseconds, bool oneShot) {
  wxTimerImpl::Start(milliseconds, oneShot);
  clock_ = &Current();
  return Set();
}

bool CClockTimer::Set() {
  running_ = clock_->After(
      std::chrono::milliseconds(std::max(0, m_milli)), [this] { Expire(); }, key_);
  return running_;
}

void CClockTimer::Stop() {
  if (!running_) return;
  if (Alive(clock_)) clock_->Cancel(key_);
  running_ = false;
}

// A periodic timer's next deadline counts from now, not from the one missed,
// so a late loop never sees a burst of ticks.
void CClockTimer::Expire() {
  if (m_oneShot) {
    running_ = false;
  } else {
    Set();
  }
  Notify();
}

}  // namespace Drovik::Clock
