#include "app/dlg_midi.h"

wxIMPLEMENT_CLASS(CDlgMIDI, wxDialog);

wxBEGIN_EVENT_TABLE(CDlgMIDI, Efra::MIDI::CDlgMIDIBase) wxEND_EVENT_TABLE()

    CDlgMIDI::CDlgMIDI(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style) {
  Create(parent, id, title, pos, size, style);
}
