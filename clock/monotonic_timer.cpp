#include "clock/monotonic_timer.h"

namespace Drovik::Clock {

CMonotonicTimer::CMonotonicTimer(wxTimer* timer, CMonotonicTimerQueue& queue)
    : wxTimerImpl(timer), queue_(queue) {}

CMonotonicTimer::~CMonotonicTimer() {
  Stop();
}

bool CMonotonicTimer::Start(int milliseconds, bool oneShot) {
  wxTimerImpl::Start(milliseconds, oneShot);
  running_ = queue_.Add(this, m_milli, key_);
  return running_;
}

void CMonotonicTimer::Stop() {
  if (!running_) return;
  queue_.Remove(key_);
  running_ = false;
}

// A periodic timer's next deadline counts from now, not from the one missed,
// so a late loop never sees a burst of ticks.
void CMonotonicTimer::Expire() {
  if (m_oneShot) {
    running_ = false;
  } else {
    running_ = queue_.Add(this, m_milli, key_);
  }
  Notify();
}

}  // namespace Drovik::Clock
