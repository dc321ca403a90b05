// Turns the user's choice of MIDI ports into an open stream, and remembers
// the choice once a stream could be made from it.
#pragma once

#include <wx/event.h>

#include <memory>

#include "midi/midi_stream.h"

class CMIDISetup {
 public:
  static CMIDISetup* Instance();

  // Shows the port dialog over the application's top window; the stream the
  // choice opens, or null when the user cancelled or no
  // stream could be made. The settings are saved only with a stream.
  std::unique_ptr<Efra::MIDI::CStream> SelectStream(wxEvtHandler* receiver, int id);
  // The same, preselecting found's ports instead of the stored ones when
  // found is not null; chosen receives the ports of the stream made.
  std::unique_ptr<Efra::MIDI::CStream> SelectStream(wxEvtHandler* receiver, int id,
                                                    const Efra::MIDI::CMIDISettings* found,
                                                    Efra::MIDI::CMIDISettings& chosen);

 private:
  CMIDISetup() = default;
};
