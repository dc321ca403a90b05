/*
 * Makes each console-app wxTimer run on the clock in force.
 */
#include "clock/monotonic_app.h"

#include "clock/clock_timer.h"

namespace Drovik::Clock {

wxTimerImpl* CMonotonicConsoleTraits::CreateTimerImpl(wxTimer* timer) {
  return new CClockTimer(timer);
}

}  // namespace Drovik::Clock
