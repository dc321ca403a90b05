// Binds a list box's selection to a device name, found ignoring letter case,
// or as the one entry that differs from it only in numbers.
#pragma once

#include <wx/listbox.h>
#include <wx/string.h>
#include <wx/validate.h>

#include <string>

namespace Efra::MIDI {

class CListBoxValidator : public wxValidator {
 public:
  // The string is the caller's and must outlive the validator and its clones.
  explicit CListBoxValidator(std::string* name) : m_pString(name) {}

  wxObject* Clone() const override { return new CListBoxValidator(m_pString); }
  bool Validate(wxWindow*) override { return true; }
  // Selects the first entry equal to the name ignoring case, else the one
  // entry that differs from it only in numbers; fails, with no selection,
  // when there is none.
  bool TransferToWindow() override;
  // Copies the selected entry; empties the name and fails without one.
  bool TransferFromWindow() override;

 private:
  int ByNumbers(const wxListBox& list) const;

  std::string* m_pString;
};

}  // namespace Efra::MIDI
