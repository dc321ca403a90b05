// The application object of a console program whose timers follow the
// program's clock (the monotonic one unless a test drives another): the
// toolkit's own console timers follow the wall clock.
#pragma once

#include <wx/app.h>
#include <wx/apptrait.h>

namespace Drovik::Clock {

class CMonotonicConsoleTraits final : public wxConsoleAppTraits {
 public:
  wxTimerImpl* CreateTimerImpl(wxTimer* timer) override;
};

class CMonotonicConsoleApp : public wxAppConsole {
 protected:
  wxAppTraits* CreateTraits() override { return new CMonotonicConsoleTraits; }
};

}  // namespace Drovik::Clock
