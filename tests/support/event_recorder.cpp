#include "tests/support/event_recorder.h"

#include <wx/app.h>

#include <thread>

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

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

}  // namespace Drovik::Test
