// What a MIDI stream posts to the user-interface thread.
#pragma once

#include <wx/event.h>

#include <cstdint>
#include <vector>

namespace Efra::MIDI {

// A short (channel or system) message.
class CEventMsg : public wxEvent {
 public:
  CEventMsg(int id, uint8_t status, uint8_t data1, uint8_t data2);
  wxEvent* Clone() const override { return new CEventMsg(*this); }

  uint8_t GetStatus() const { return status_; }
  uint8_t GetData1() const { return data1_; }
  uint8_t GetData2() const { return data2_; }

 private:
  uint8_t status_, data1_, data2_;
};

// The bytes of one returned input buffer: a whole SysEx message, or a piece of
// one longer than a buffer. The event a stream hands on views the stream's
// buffer, which is queued again once the handlers return: a handler that keeps
// the bytes copies them, and a clone (a posted copy) owns its own.
class CEventSysEx : public wxEvent {
 public:
  CEventSysEx(int id, bool complete, const uint8_t* data, int32_t length);
  CEventSysEx(const CEventSysEx& other);
  CEventSysEx& operator=(const CEventSysEx&) = delete;
  wxEvent* Clone() const override { return new CEventSysEx(*this); }

  bool IsComplete() const { return complete_; }
  int32_t GetLength() const { return length_; }
  const uint8_t* GetData(int32_t* length = nullptr) const;

 private:
  bool complete_;
  const uint8_t* data_;
  int32_t length_;
  std::vector<uint8_t> owned_;
};

// A queued send has left the output.
class CEventSysExDone : public wxEvent {
 public:
  CEventSysExDone(int id, int32_t sequence, const void* tag);
  wxEvent* Clone() const override { return new CEventSysExDone(*this); }

  int32_t GetSequence() const { return sequence_; }
  const void* GetTag() const { return tag_; }

 private:
  int32_t sequence_;
  const void* tag_;
};

wxDECLARE_EVENT(EVT_MIDI_MSG, CEventMsg);
wxDECLARE_EVENT(EVT_MIDI_SYSEX, CEventSysEx);
wxDECLARE_EVENT(EVT_MIDI_SYSEX_DONE, CEventSysExDone);

}  // namespace Efra::MIDI
