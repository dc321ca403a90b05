#include "tests/support/event_recorder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <utility>

#include "clock/virtual_clock.h"
#include "tests/support/clock_on_idle.h"
#include "tests/support/periodic_check.h"

namespace Drovik::Test {

using namespace Efra::MIDI;

CEventRecorder::CEventRecorder() {
  Bind(EVT_MIDI_SYSEX, [this](CEventSysEx& event) {
    int32_t length = 0;
    const uint8_t* data = event.GetData(&length);
    sysex.push_back({event.GetId(), event.IsComplete(), std::vector<uint8_t>(data, data + length)});
    if (onSysEx) onSysEx(sysex.back());
  });
  Bind(EVT_MIDI_SYSEX_DONE, [this](CEventSysExDone& event) {
    done.push_back({event.GetSequence(), event.GetTag()});
  });
  Bind(EVT_MIDI_MSG, [this](CEventMsg& event) { statuses.push_back(event.GetStatus()); });
}

// One event loop for the whole test program, active from first use to the end:
// driver threads post events at any time, and waking a loop that another
// thread is destroying would touch freed memory.
wxEventLoopBase& TestLoop() {
  static wxEventLoopBase* const loop = [] {
    wxEventLoopBase* made = wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop();
    wxEventLoopBase::SetActive(made);
    return made;
  }();
  return *loop;
}

namespace {

// A wait for a condition costs nothing on a driven clock while nothing is
// due, so its bound is wide; the machine's time bounds only a test that hangs.
constexpr std::chrono::milliseconds kLeastSpan = std::chrono::minutes(10);
constexpr std::chrono::milliseconds kLeastRealWait = std::chrono::seconds(20);

// On a driven clock the loop first does all it has to do; only then does the
// clock jump to the next deadline, so an answer already on its way is always
// handled before a time-out it would have beaten. The limit is the clock's.
// Everything on a driven clock happens on the loop's thread: once the loop is
// idle and nothing is due before the limit, nothing more can happen, and the
// clock moves to the limit.
bool PumpDriven(Clock::CVirtualClock& clock, const std::function<bool()>& done,
                std::chrono::milliseconds limit, bool forTheWhile) {
  const Clock::Time horizon = clock.Now() + (forTheWhile ? limit : std::max(limit, kLeastSpan));
  const auto realEnd = std::chrono::steady_clock::now() + std::max(limit, kLeastRealWait);
  wxEventLoopBase& loop = TestLoop();
  bool over = false;
  const auto end = [&] {
    over = true;
    loop.ScheduleExit();
  };
  {
    const CClockOnIdle driver(clock, horizon, end, done);
    const CPeriodicCheck wake([&] {
      if (!over && std::chrono::steady_clock::now() > realEnd) end();
    });
    loop.Run();
  }
  return done();
}

// The driven clock in force, which a test drives: the virtual clock is the
// only one; null on the machine's time.
Clock::CVirtualClock* DrivenByTheTest() {
  Clock::IClock* const driven = Clock::DrivenClock();
  if (driven == nullptr) return nullptr;
  auto* const clock = dynamic_cast<Clock::CVirtualClock*>(driven);
  if (clock == nullptr) ADD_FAILURE() << "a driven clock that the test pump cannot drive";
  return clock;
}

}  // namespace

// Runs the real event loop, so that timers fire as they do in the programs.
// The check may run inside a modal dialog's own loop, so the end is scheduled
// for when that loop returns.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  if (done()) return true;
  if (Clock::CVirtualClock* const clock = DrivenByTheTest()) {
    return PumpDriven(*clock, done, limit, false);
  }
  return PumpUntilWithTheClockHeld(done, limit);
}

bool PumpUntilWithTheClockHeld(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  if (done()) return true;
  const auto end = std::chrono::steady_clock::now() + limit;
  wxEventLoopBase& loop = TestLoop();
  const CPeriodicCheck check([&] {
    if (done() || std::chrono::steady_clock::now() > end) loop.ScheduleExit();
  });
  loop.Run();
  return done();
}

void PumpFor(std::chrono::milliseconds duration) {
  if (Clock::CVirtualClock* const clock = DrivenByTheTest()) {
    PumpDriven(
        *clock, [] { return false; }, duration, true);
    return;
  }
  PumpUntil([] { return false; }, duration);
}

}  // namespace Drovik::Test
