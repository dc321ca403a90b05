/*
 * Keeps a caller's device name and a list box's selection in step, converting through NameToWx and
 * NameFromWx both ways; loading falls back to FindPort over every entry when no case-blind match
 * exists.
 */
#include "app/list_box_validator.h"

#include <wx/listbox.h>

#include "midi/port_names.h"
#include "midi/saved_name.h"

namespace Efra::MIDI {

bool CListBoxValidator::TransferToWindow() {
  auto* list = wxDynamicCast(GetWindow(), wxListBox);
  if (list == nullptr) return false;
  // FindString's false makes the match ignore case; the first hit wins.
  int found = list->FindString(NameToWx(*m_pString), false);
  // A device back under another number is the one stored.
  if (found == wxNOT_FOUND) found = ByNumbers(*list);
  if (found == wxNOT_FOUND) {
    list->SetSelection(wxNOT_FOUND);
    return false;
  }
  list->SetSelection(found);
  return true;
}

int CListBoxValidator::ByNumbers(const wxListBox& list) const {
  std::vector<std::string> names;
  // One name per entry, in list order, so FindPort's index is the list row.
  for (unsigned int i = 0; i < list.GetCount(); ++i) names.push_back(NameFromWx(list.GetString(i)));
  const auto found = FindPort(names, *m_pString);
  return found ? static_cast<int>(*found) : wxNOT_FOUND;
}

bool CListBoxValidator::TransferFromWindow() {
  auto* list = wxDynamicCast(GetWindow(), wxListBox);
  const int selected = list == nullptr ? wxNOT_FOUND : list->GetSelection();
  if (selected == wxNOT_FOUND) {
    m_pString->clear();
    return false;
  }
  *m_pString = NameFromWx(list->GetString(selected));
  return true;
}

}  // namespace Efra::MIDI
