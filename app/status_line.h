// The main window's status line: the last text told, with notes under it (a
// stand-in image until the drum is read, the length of a long transfer while
// it runs), and after a verified update its result kept on the first line
// whatever follows. The text is wrapped to the line's width, and the window
// follows its height.
#pragma once

#include <wx/string.h>

class wxStaticText;
class wxWindow;

class CStatusLine {
 public:
  // text: the line, null for a window without it; window: laid out anew as
  // the line grows or shrinks. Neither is owned.
  CStatusLine(wxStaticText* text, wxWindow& window);

  void Show(const wxString& text);
  // The text as last told, without its notes.
  const wxString& Text() const { return status_; }
  // The text now shown stays on the first line from now on.
  void KeepAsResult();
  // Empty for no note; an unchanged note shows nothing anew.
  void SetStandInNote(const wxString& note);
  void SetEstimateNote(const wxString& note);

 private:
  void SetNote(wxString& note, const wxString& text);
  void Lay(const wxString& shown);

  wxStaticText* text_;
  wxWindow& window_;
  wxString status_;
  wxString result_;
  wxString standInNote_;
  wxString estimateNote_;
};
