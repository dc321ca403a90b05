// Turns the user's choice of MIDI ports into an open stream, and remembers
// the choice once a stream could be made from it.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <memory>

#include "midi/midi_settings.h"
#include "midi/midi_stream.h"

// What the caller asks of the port dialog, and what came of it.
struct CPortRequest {
  // Preselected instead of the stored ports when not null.
  const Efra::MIDI::CMIDISettings* found = nullptr;
  // The dialog's line above the lists; empty: the default.
  wxString hint;
  // Out: the ports chosen with OK; those of the stream when one came back.
  Efra::MIDI::CMIDISettings chosen;
  // Out: why OK gave no stream, in one line; empty after Cancel or a stream.
  wxString problem;
  // Called after OK, just before the chosen ports are opened: a caller that
  // holds ports open lets go of them here, since a port may open only once.
  // Not called after Cancel or a choice that opens nothing.
  std::function<void()> beforeOpening;
};

class CMIDISetup {
 public:
  static CMIDISetup* Instance();

  // Shows the port dialog over the application's top window; the stream the
  // choice opens, with both its input and its output, or null when the user
  // cancelled or the choice could not give one. The settings are saved only
  // with a stream.
  std::unique_ptr<Efra::MIDI::CStream> SelectStream(wxEvtHandler* receiver, int id);
  std::unique_ptr<Efra::MIDI::CStream> SelectStream(wxEvtHandler* receiver, int id,
                                                    CPortRequest& request);

 private:
  CMIDISetup() = default;
};
