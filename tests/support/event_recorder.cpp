#include "tests/support/event_recorder.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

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

// Runs the real event loop, so that timers fire as they do in the programs; a
// short timer checks the condition. It may fire inside a modal dialog's own
// loop, so the end is scheduled for when that loop returns.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  if (done()) return true;
  const auto end = std::chrono::steady_clock::now() + limit;
  wxEventLoopBase& loop = TestLoop();
  wxTimer check;
  check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (done() || std::chrono::steady_clock::now() > end) loop.ScheduleExit();
  });
  check.Start(1);
  loop.Run();
  return done();
}

void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

}  // namespace Drovik::Test
