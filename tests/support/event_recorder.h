// Test helpers: a target that keeps every MIDI event posted to it, and a pump
// that processes pending events on the test's thread until a condition holds.
#pragma once

#include <wx/event.h>
#include <wx/evtloop.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "midi/midi_events.h"

namespace Drovik::Test {

struct RecordedSysEx {
  int id;
  bool complete;
  std::vector<uint8_t> data;
};

struct RecordedDone {
  int32_t sequence;
  const void* tag;
};

class CEventRecorder : public wxEvtHandler {
 public:
  CEventRecorder();

  std::vector<RecordedSysEx> sysex;
  std::vector<RecordedDone> done;
  std::vector<uint8_t> statuses;  // of short messages
  // Called on the test's thread for each SysEx event, after it is recorded.
  std::function<void(const RecordedSysEx&)> onSysEx;
};

// The event loop of the test program, which never ends.
wxEventLoopBase& TestLoop();

// Processes pending events until done() holds or the limit passes; the limit
// is generous because it only bounds a failing test. On a driven clock the
// clock stops once done() holds, also inside a modal dialog's own loop: a
// wait for what only the program's time ends there waits in vain.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20));
// The same on the machine's time, with a driven clock held where it is: for
// what only the display does, as a repaint, while the program stands still.
bool PumpUntilWithTheClockHeld(const std::function<bool()>& done,
                               std::chrono::milliseconds limit = std::chrono::seconds(20));
// Processes whatever is pending for a while, for tests that expect nothing.
void PumpFor(std::chrono::milliseconds duration);

}  // namespace Drovik::Test
