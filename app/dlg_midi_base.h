// The port selection dialog's layout and data: two lists of MIDI devices, in
// and out, each bound to a name of the settings record it edits.
#pragma once

#include <wx/dialog.h>

#include "midi/midi_settings.h"

class wxListBox;

namespace Efra::MIDI {

class CDlgMIDIBase : public wxDialog {
 public:
  enum { ID_LIST_IN = 10001, ID_LIST_OUT = 10002 };

  CDlgMIDIBase();
  ~CDlgMIDIBase() override = default;

  void SetSettings(const CMIDISettings& settings) { m_settings = settings; }
  void GetSettings(CMIDISettings& settings) const { settings = m_settings; }

 protected:
  // Creates the window and its controls; does not show it.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
              const wxSize& size, long style);
  void CreateControls();
  // "<Disabled>" and then every device of that direction, in id order.
  void FillDeviceList(wxListBox* list, bool inputs);
  void AttachValidator();

  CMIDISettings m_settings;
  wxListBox* m_listIn = nullptr;
  wxListBox* m_listOut = nullptr;
};

}  // namespace Efra::MIDI
