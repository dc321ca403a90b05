#include "app/midi_setup.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "app/dlg_midi.h"

using Efra::MIDI::CMIDISettings;

CMIDISetup* CMIDISetup::Instance() {
  static CMIDISetup setup;
  return &setup;
}

std::unique_ptr<Efra::MIDI::CStream> CMIDISetup::SelectStream(wxEvtHandler* receiver, int id) {
  CMIDISettings chosen;
  return SelectStream(receiver, id, nullptr, chosen);
}

std::unique_ptr<Efra::MIDI::CStream> CMIDISetup::SelectStream(wxEvtHandler* receiver, int id,
                                                              const CMIDISettings* found,
                                                              CMIDISettings& chosen) {
  CDlgMIDI dialog(wxTheApp->GetTopWindow(), 10000, _("MIDI Interfaces"), wxDefaultPosition,
                  wxSize(400, 200), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  CMIDISettings stored;
  stored.Load();
  if (found != nullptr) {
    stored.InName = found->InName;
    stored.OutName = found->OutName;
  }
  dialog.SetSettings(stored);
  {
    // A stored name missing from a list only leaves it without a selection;
    // the toolkit would report the failed transfer in a box of its own.
    wxLogNull quiet;
    if (dialog.ShowModal() != wxID_OK) return nullptr;
  }

  dialog.GetSettings(chosen);
  auto stream = Efra::MIDI::CreateStream(chosen, receiver, id);
  if (stream) chosen.Save();
  return stream;
}
