// A one-shot time-out for a protocol client that waits for the instrument.
#pragma once

#include <wx/timer.h>

namespace Efra::Port {

class CTimeoutHandler : public wxTimer {
 public:
  // Starts, or restarts with a new period, a one-shot time-out.
  bool StartTimeout(int milliseconds) { return Start(milliseconds, wxTIMER_ONE_SHOT); }
  void StopTimeout() {
    if (IsRunning()) Stop();
  }

  void Notify() override { OnTimeout(); }
  virtual void OnTimeout() = 0;
};

}  // namespace Efra::Port
