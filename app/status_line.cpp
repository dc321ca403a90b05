/*
 * Keeps the last status text, a kept result and two notes apart, and rebuilds the label from them
 * through Show and Lay on every change. A note change redraws with the current text.
 */
#include "app/status_line.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <initializer_list>

CStatusLine::CStatusLine(wxStaticText* text, wxWindow& window) : text_(text), window_(window) {
  if (text_ != nullptr) status_ = text_->GetLabel();
}

void CStatusLine::Show(const wxString& text) {
  status_ = text;
  // Once a result is kept, the label is the result over the current text, and the notes are left
  // out.
  if (!result_.empty()) return Lay(result_ + "\n" + text);
  wxString shown = text;
  for (const wxString* note : {&standInNote_, &estimateNote_}) {
    if (!note->empty()) shown += "\n" + *note;
  }
  Lay(shown);
}

void CStatusLine::KeepAsResult() {
  result_ = status_;
}

void CStatusLine::SetStandInNote(const wxString& note) {
  SetNote(standInNote_, note);
}

void CStatusLine::SetEstimateNote(const wxString& note) {
  SetNote(estimateNote_, note);
}

void CStatusLine::SetNote(wxString& note, const wxString& text) {
  if (note == text) return;
  note = text;
  Show(status_);
}

// The window grows by the lines the text needs, and never cuts one.
void CStatusLine::Lay(const wxString& shown) {
  if (text_ == nullptr) return;
  // Read before the new label is set, so the text wraps to the line's laid-out width rather than
  // to its own length.
  const int width = text_->GetMinSize().GetWidth();
  text_->SetLabel(shown);
  if (width > 0) text_->Wrap(width);
  text_->InvalidateBestSize();
  if (window_.GetSizer() != nullptr) {
    window_.Layout();
    window_.GetSizer()->SetSizeHints(&window_);
  }
}
