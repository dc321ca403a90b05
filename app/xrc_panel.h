// The main window's panel, as its description names it (subclass "myXRCPanel").
#pragma once

#include <wx/panel.h>

class myXRCPanel : public wxPanel {
 public:
  myXRCPanel() = default;

 private:
  wxDECLARE_DYNAMIC_CLASS(myXRCPanel);
  wxDECLARE_EVENT_TABLE();
};
