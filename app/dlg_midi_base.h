// The port selection dialog's layout and data: a line that tells the user what
// to do, above two lists of MIDI devices, in and out, each bound to a name of
// the settings record it edits.
#pragma once

#include <wx/dialog.h>

#include "midi/midi_settings.h"

class wxListBox;
class wxStaticText;

namespace Efra::MIDI {

class CDlgMIDIBase : public wxDialog {
 public:
  enum { ID_LIST_IN = 10001, ID_LIST_OUT = 10002, ID_HINT = 10003 };

  CDlgMIDIBase();
  ~CDlgMIDIBase() override = default;

  void SetSettings(const CMIDISettings& settings) { m_settings = settings; }
  void GetSettings(CMIDISettings& settings) const { settings = m_settings; }

  // The line above the lists; an empty text puts back the default one.
  void SetHint(const wxString& hint);
  wxString GetHint() const { return m_hintText; }
  static wxString DefaultHint();

  // Selects the stored names, then puts the focus where the user has to act.
  bool TransferDataToWindow() override;

 protected:
  // Creates the window and its controls; does not show it. The size given is
  // the least the dialog takes; its content may make it larger.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
              const wxSize& size, long style);
  void CreateControls();
  // "<Disabled>" and then every device of that direction, in id order.
  void FillDeviceList(wxListBox* list, bool inputs);
  void AttachValidator();

  CMIDISettings m_settings;
  wxStaticText* m_hint = nullptr;
  wxListBox* m_listIn = nullptr;
  wxListBox* m_listOut = nullptr;

 private:
  // Lists as wide as their longest entry, the line wrapped within the
  // dialog, and the whole within the display.
  void FitToContent();
  // The first list without a selection; null when both have one.
  wxListBox* FirstUnselected() const;
  void FocusUnselected(wxListBox& list);
  void OnOk(wxCommandEvent& event);

  wxString m_hintText;
  wxSize m_leastSize;
};

}  // namespace Efra::MIDI
