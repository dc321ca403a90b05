#include "clock/monotonic_app.h"

#include "clock/monotonic_timer.h"

namespace Drovik::Clock {

wxTimerImpl* CMonotonicConsoleTraits::CreateTimerImpl(wxTimer* timer) {
  return new CMonotonicTimer(timer, queue_);
}

}  // namespace Drovik::Clock
