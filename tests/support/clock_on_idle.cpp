#include "tests/support/clock_on_idle.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <utility>

namespace Drovik::Test {

CClockOnIdle::CClockOnIdle(Clock::CVirtualClock& clock, Clock::Time horizon,
                           std::function<void()> reached, std::function<bool()> done)
    : clock_(clock),
      horizon_(horizon),
      reached_(std::move(reached)),
      done_(std::move(done)),
      waker_([this] { Wake(); }) {
  wxAppConsole::GetInstance()->Bind(wxEVT_IDLE, &CClockOnIdle::OnIdle, this);
}

CClockOnIdle::~CClockOnIdle() {
  wxAppConsole::GetInstance()->Unbind(wxEVT_IDLE, &CClockOnIdle::OnIdle, this);
  stopping_ = true;
  waker_.join();
}

// A loop that found nothing to do waits for a descriptor, which on a driven
// clock may never come: it is woken every millisecond of the machine's time
// to look again.
void CClockOnIdle::Wake() {
  while (!stopping_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    wxWakeUpIdle();
  }
}

// Whatever is ready is handled first, and only an idle loop moves the clock.
// A posted call is handled here: the loop would otherwise handle it and then
// wait for a descriptor, which nothing on a driven clock may ever make ready.
// A ready descriptor ends the loop's idle time, and the loop asks again once
// it has dispatched it.
void CClockOnIdle::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (over_) return;
  if (done_ && done_()) {
    over_ = true;
    if (reached_) reached_();
    return;
  }
  if (wxAppConsole::GetInstance()->HasPendingEvents()) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    event.RequestMore();
    return;
  }
  wxEventLoopBase* const loop = wxEventLoopBase::GetActive();
  if ((loop != nullptr && loop->Pending()) || clock_.RunNext(horizon_)) {
    event.RequestMore();
    return;
  }
  if (horizon_ == Clock::Time::max()) return;
  clock_.MoveTo(horizon_);
  over_ = true;
  if (reached_) reached_();
}

}  // namespace Drovik::Test
