#include "app/dlg_midi_base.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/list_box_validator.h"
#include "midi/driver/midi_driver.h"
#include "midi/midi_settings.h"
#include "midi/saved_name.h"

namespace Efra::MIDI {
namespace {

// A column: its title above its list, the list taking the height.
wxListBox* AddColumn(wxWindow* parent, wxSizer* row, const wxString& title, wxWindowID id) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  row->Add(column, 1, wxGROW | wxALL, 5);
  column->Add(new wxStaticText(parent, wxID_STATIC, title), 0, wxALL, 5);
  auto* list = new wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
  column->Add(list, 1, wxGROW, 5);
  return list;
}

}  // namespace

CDlgMIDIBase::CDlgMIDIBase() {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
}

bool CDlgMIDIBase::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos, const wxSize& size, long style) {
  if (!wxDialog::Create(parent, id, title, pos, size, style)) return false;
  CreateControls();
  Centre(wxBOTH);
  FillDeviceList(m_listIn, true);
  FillDeviceList(m_listOut, false);
  AttachValidator();
  return true;
}

void CDlgMIDIBase::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);  // the dialog keeps the size it was given

  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  top->Add(lists, 1, wxGROW | wxALL, 5);
  m_listIn = AddColumn(this, lists, _("MIDI in"), ID_LIST_IN);
  m_listOut = AddColumn(this, lists, _("MIDI out"), ID_LIST_OUT);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 5);
  auto* ok = new wxButton(this, wxID_OK, _("OK"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void CDlgMIDIBase::FillDeviceList(wxListBox* list, bool inputs) {
  list->Clear();
  list->Append(Efra::MIDI::kDisabledPort);
  auto& driver = Driver::CurrentDriver();
  for (const std::string& name : inputs ? driver.InputNames() : driver.OutputNames()) {
    list->Append(NameToWx(name));
  }
}

void CDlgMIDIBase::AttachValidator() {
  m_listIn->SetValidator(CListBoxValidator(&m_settings.InName));
  m_listOut->SetValidator(CListBoxValidator(&m_settings.OutName));
}

}  // namespace Efra::MIDI
