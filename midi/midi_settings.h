// The chosen MIDI ports. The stream reads only the two names; the buffer
// figures are only carried between the settings store and the dialog.
#pragma once

#include <string>

class wxConfigBase;

namespace Efra::MIDI {

// What the port dialog lists first, and saves, for a side switched off.
constexpr const char kDisabledPort[] = "<Disabled>";
// What a name that was never saved reads as.
constexpr const char kNoPortName[] = "<no name>";

struct CMIDISettings {
  std::string InName;
  std::string OutName;
  long BufferCnt = 8;
  long BufferSize = 2048;

  // The toolkit's default configuration object. Absent values read as
  // "<no name>", 8 and 2048; reading writes nothing back.
  void Load();
  void Save() const;
  void Load(wxConfigBase& store);
  void Save(wxConfigBase& store) const;
};

}  // namespace Efra::MIDI
