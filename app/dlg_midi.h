// The modal dialog in which the user picks the drum's MIDI in and out.
#pragma once

#include "app/dlg_midi_base.h"

class CDlgMIDI : public Efra::MIDI::CDlgMIDIBase {
 public:
  // Builds the whole dialog without showing it.
  CDlgMIDI(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
           const wxSize& size, long style);

 private:
  wxDECLARE_CLASS(CDlgMIDI);
  wxDECLARE_EVENT_TABLE();
};
