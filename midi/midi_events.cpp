/*
 * Defines the three MIDI event types and their constructors; a SysEx event either views a caller's
 * bytes or, once copied, owns them.
 */
#include "midi/midi_events.h"

namespace Efra::MIDI {

wxDEFINE_EVENT(EVT_MIDI_MSG, CEventMsg);
wxDEFINE_EVENT(EVT_MIDI_SYSEX, CEventSysEx);
wxDEFINE_EVENT(EVT_MIDI_SYSEX_DONE, CEventSysExDone);

CEventMsg::CEventMsg(int id, uint8_t status, uint8_t data1, uint8_t data2)
    : wxEvent(id, EVT_MIDI_MSG), status_(status), data1_(data1), data2_(data2) {}

// A null pointer or a length of zero or less gives an empty event with null data and length 0.
CEventSysEx::CEventSysEx(int id, bool complete, const uint8_t* data, int32_t length)
    : wxEvent(id, EVT_MIDI_SYSEX),
      complete_(complete),
      data_(data != nullptr && length > 0 ? data : nullptr),
      length_(data_ != nullptr ? length : 0) {}

// A clone copies the bytes into owned_ and points data_ there, so it stays readable after the
// source buffer is reused.
CEventSysEx::CEventSysEx(const CEventSysEx& other)
    : wxEvent(other),
      complete_(other.complete_),
      data_(nullptr),
      length_(other.length_),
      owned_(other.data_, other.data_ + other.length_) {
  data_ = owned_.data();
}

const uint8_t* CEventSysEx::GetData(int32_t* length) const {
  if (length != nullptr) *length = GetLength();
  return data_;
}

CEventSysExDone::CEventSysExDone(int id, int32_t sequence, const void* tag)
    : wxEvent(id, EVT_MIDI_SYSEX_DONE), sequence_(sequence), tag_(tag) {}

}  // namespace Efra::MIDI
