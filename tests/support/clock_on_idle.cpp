#include "tests/support/clock_on_idle.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace Drovik::Test {
namespace {

std::vector<const CClockHold*>& Holds() {
  static std::vector<const CClockHold*> holds;
  return holds;
}

}  // namespace

CClockHold::CClockHold(std::function<bool()> holds) : holds_(std::move(holds)) {
  Holds().push_back(this);
}

CClockHold::~CClockHold() {
  Holds().erase(std::find(Holds().begin(), Holds().end(), this));
}

bool CClockHold::Any() {
  return std::any_of(Holds().begin(), Holds().end(),
                     [](const CClockHold* hold) { return hold->holds_(); });
}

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
  // The one who is about to act is woken on the machine's time, and the loop
  // with it: the clock waits for them.
  if (CClockHold::Any()) return;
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
