#include "app/dlg_midi_base.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "app/list_box_validator.h"
#include "midi/driver/midi_driver.h"
#include "midi/midi_settings.h"
#include "midi/saved_name.h"

namespace Efra::MIDI {
namespace {

// The border around each control, and around the dialog's content.
constexpr int kBorder = 5;

// A column: its title above its list, the list taking the height.
wxListBox* AddColumn(wxWindow* parent, wxSizer* row, const wxString& title, wxWindowID id) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  row->Add(column, 1, wxGROW | wxALL, kBorder);
  column->Add(new wxStaticText(parent, wxID_STATIC, title), 0, wxALL, kBorder);
  auto* list = new wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
  column->Add(list, 1, wxGROW, kBorder);
  return list;
}

// The width that shows the list's longest entry whole: its text, a vertical
// scrollbar once the list is long, and the row's own margins, which grow with
// the text size.
int EntriesWidth(wxListBox& list) {
  int widest = 0;
  for (unsigned int i = 0; i < list.GetCount(); ++i)
    widest = std::max(widest, list.GetTextExtent(list.GetString(i)).x);
  const int scrollbar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &list));
  return widest + scrollbar + 4 * list.GetCharWidth();
}

// Enough height for a few entries at any text size; a long list scrolls.
int EntriesHeight(wxListBox& list) {
  const int rows = std::clamp(static_cast<int>(list.GetCount()), 4, 8);
  const int row = list.GetCharHeight() * 3 / 2;
  return rows * row + row / 2;
}

// The part of the display the dialog may take, free of panels and docks.
wxRect DisplayArea(const wxWindow& window) {
  const int index = wxDisplay::GetFromWindow(&window);
  return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned int>(index)).GetClientArea();
}

}  // namespace

CDlgMIDIBase::CDlgMIDIBase() : m_hintText(DefaultHint()) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
}

wxString CDlgMIDIBase::DefaultHint() {
  return _("Choose the drum's MIDI in and out.");
}

bool CDlgMIDIBase::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos, const wxSize& size, long style) {
  if (!wxDialog::Create(parent, id, title, pos, size, style)) return false;
  m_leastSize = size;
  CreateControls();
  FillDeviceList(m_listIn, true);
  FillDeviceList(m_listOut, false);
  AttachValidator();
  FitToContent();
  // Bound to the dialog, this runs before the toolkit's own OK, which
  // validates, transfers and ends the dialog only when skipped to.
  Bind(wxEVT_BUTTON, &CDlgMIDIBase::OnOk, this, wxID_OK);
  return true;
}

void CDlgMIDIBase::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  // Created first, so that keyboard navigation starts with the lists.
  m_hint = new wxStaticText(this, ID_HINT, m_hintText);
  top->Add(m_hint, 0, wxGROW | wxLEFT | wxRIGHT | wxTOP, 2 * kBorder);

  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  top->Add(lists, 1, wxGROW | wxALL, kBorder);
  m_listIn = AddColumn(this, lists, _("MIDI in"), ID_LIST_IN);
  m_listOut = AddColumn(this, lists, _("MIDI out"), ID_LIST_OUT);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT, kBorder);
  auto* ok = new wxButton(this, wxID_OK, _("OK"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
               kBorder);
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

void CDlgMIDIBase::SetHint(const wxString& hint) {
  m_hintText = hint.empty() ? DefaultHint() : hint;
  if (m_hint != nullptr) FitToContent();
}

// The lists decide the width, up to what the display has room for; the line
// is then wrapped within it, and only the height follows the line. A dialog
// the user has made larger keeps its size.
void CDlgMIDIBase::FitToContent() {
  const wxSize area = DisplayArea(*this).GetSize();
  m_hint->SetLabel(wxString());
  for (wxListBox* list : {m_listIn, m_listOut})
    list->SetMinSize(wxSize(EntriesWidth(*list), EntriesHeight(*list)));

  wxSize size = ClientToWindowSize(GetSizer()->GetMinSize());
  if (size.x > area.x || size.y > area.y) {
    // Both columns share what is too wide; each list takes what is too high;
    // a list shows the rest by scrolling.
    const int narrower = std::max(0, (size.x - area.x + 1) / 2);
    const int lower = std::max(0, size.y - area.y);
    for (wxListBox* list : {m_listIn, m_listOut}) {
      const wxSize least = list->GetMinSize();
      list->SetMinSize(wxSize(std::max(least.x - narrower, 4 * list->GetCharWidth()),
                              std::max(least.y - lower, 2 * list->GetCharHeight())));
    }
    size = ClientToWindowSize(GetSizer()->GetMinSize());
  }
  size.IncTo(m_leastSize);
  size.x = std::min(std::max(size.x, GetSize().x), area.x);

  m_hint->SetLabel(m_hintText);
  m_hint->Wrap(std::max(1, WindowToClientSize(size).x - 4 * kBorder));
  wxSize least = ClientToWindowSize(GetSizer()->GetMinSize());
  least.IncTo(m_leastSize);
  least.DecTo(area);
  size.y = std::min(std::max({size.y, least.y, GetSize().y}), area.y);

  SetMinSize(least);
  SetSize(size);
  Layout();
  if (!IsShown()) Centre(wxBOTH);
}

bool CDlgMIDIBase::TransferDataToWindow() {
  const bool transferred = wxDialog::TransferDataToWindow();
  if (wxListBox* first = FirstUnselected()) {
    FocusUnselected(*first);
  } else if (wxWindow* ok = FindWindow(wxID_OK)) {
    ok->SetFocus();
  }
  return transferred;
}

// The native list selects its first entry when it takes the focus before it
// ever had a current row; here that would choose "<Disabled>" for the user.
void CDlgMIDIBase::FocusUnselected(wxListBox& list) {
  list.SetFocus();
  list.SetSelection(wxNOT_FOUND);
}

wxListBox* CDlgMIDIBase::FirstUnselected() const {
  for (wxListBox* list : {m_listIn, m_listOut}) {
    if (list->GetSelection() == wxNOT_FOUND) return list;
  }
  return nullptr;
}

// Without both ports nothing could be opened: the dialog stays and says which
// one is missing, where the toolkit would end it or fail silently.
void CDlgMIDIBase::OnOk(wxCommandEvent& event) {
  wxListBox* missing = FirstUnselected();
  if (missing == nullptr) {
    event.Skip();
    return;
  }
  const bool noIn = m_listIn->GetSelection() == wxNOT_FOUND;
  const bool noOut = m_listOut->GetSelection() == wxNOT_FOUND;
  SetHint(noIn && noOut ? DefaultHint()
          : noIn        ? _("Choose the drum's MIDI in.")
                        : _("Choose the drum's MIDI out."));
  FocusUnselected(*missing);
}

}  // namespace Efra::MIDI
