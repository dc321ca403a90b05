#include "app/list_box_validator.h"

#include <wx/listbox.h>

namespace Efra::MIDI {

bool CListBoxValidator::TransferToWindow() {
  auto* list = wxDynamicCast(GetWindow(), wxListBox);
  if (list == nullptr) return false;
  const int found = list->FindString(wxString::FromUTF8(*m_pString), false);
  if (found == wxNOT_FOUND) {
    list->SetSelection(wxNOT_FOUND);
    return false;
  }
  list->SetSelection(found);
  return true;
}

bool CListBoxValidator::TransferFromWindow() {
  auto* list = wxDynamicCast(GetWindow(), wxListBox);
  const int selected = list == nullptr ? wxNOT_FOUND : list->GetSelection();
  if (selected == wxNOT_FOUND) {
    m_pString->clear();
    return false;
  }
  *m_pString = list->GetString(selected).utf8_string();
  return true;
}

}  // namespace Efra::MIDI
