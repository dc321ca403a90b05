#include "midi/midi_settings.h"

#include <wx/config.h>

#include "midi/saved_name.h"

namespace Efra::MIDI {
namespace {

// Stored under the same groups and keys on every platform:
//   /MIDI/In/Name, /MIDI/In/BufferCnt, /MIDI/In/BufferSize, /MIDI/Out/Name
// A name is kept as its saved text, so that any bytes come back.
const char kInGroup[] = "/MIDI/In/";
const char kOutGroup[] = "/MIDI/Out/";

std::string ReadName(wxConfigBase& store) {
  return NameFromWx(store.Read("Name", wxString(kNoPortName)));
}

}  // namespace

void CMIDISettings::Load() {
  if (wxConfigBase* store = wxConfigBase::Get()) Load(*store);
}

// Written through at once: the choice is kept even if the program ends badly.
void CMIDISettings::Save() const {
  if (wxConfigBase* store = wxConfigBase::Get()) {
    Save(*store);
    store->Flush();
  }
}

void CMIDISettings::Load(wxConfigBase& store) {
  store.SetPath(kInGroup);
  InName = ReadName(store);
  BufferCnt = store.ReadLong("BufferCnt", 8);
  BufferSize = store.ReadLong("BufferSize", 2048);
  store.SetPath(kOutGroup);
  OutName = ReadName(store);
}

void CMIDISettings::Save(wxConfigBase& store) const {
  store.SetPath(kInGroup);
  store.Write("Name", NameToWx(InName));
  store.Write("BufferCnt", BufferCnt);
  store.Write("BufferSize", BufferSize);
  store.SetPath(kOutGroup);
  store.Write("Name", NameToWx(OutName));
}

}  // namespace Efra::MIDI
