// The application object of a console program whose timers follow the
// monotonic clock: the toolkit's own console timers follow the wall clock.
#pragma once

#include <wx/app.h>
#include <wx/apptrait.h>

#include "clock/monotonic_timer_queue.h"

namespace Drovik::Clock {

class CMonotonicConsoleTraits final : public wxConsoleAppTraits {
 public:
  wxTimerImpl* CreateTimerImpl(wxTimer* timer) override;

 private:
  CMonotonicTimerQueue queue_;
};

class CMonotonicConsoleApp : public wxAppConsole {
 protected:
  wxAppTraits* CreateTraits() override { return new CMonotonicConsoleTraits; }
};

}  // namespace Drovik::Clock
