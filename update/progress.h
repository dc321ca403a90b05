// How the update logic tells the user what it is doing: the main window
// implements it, and so does the headless updater.
#pragma once

#include <wx/string.h>

class IProgress {
 public:
  virtual void SetProgress(int percent) = 0;  // 0 to 100
  virtual void ShowMessage(const wxString& text) = 0;
  virtual void SetStatus(const wxString& text) = 0;
  virtual void SetVersionText(const wxString& text) = 0;
  virtual void EnableUpdate(bool enable) = 0;

 protected:
  // Holders of an IProgress never own it.
  ~IProgress() = default;
};
