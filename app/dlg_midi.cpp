/*
 * Constructs the MIDI port dialog at once through the base's Create; its event table adds no
 * handlers.
 */
#include "app/dlg_midi.h"

wxIMPLEMENT_CLASS(CDlgMIDI, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CDlgMIDI, Efra::MIDI::CDlgMIDIBase)
wxEND_EVENT_TABLE()
    // clang-format on

    CDlgMIDI::CDlgMIDI(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style) {
  Create(parent, id, title, pos, size, style);
}
