// The application object: names the settings store and opens the main window.
#pragma once

#include <wx/app.h>

class CImageTransferFrame;

class CImageTransferApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

 private:
  CImageTransferFrame* m_frame = nullptr;  // owned by the toolkit

  wxDECLARE_DYNAMIC_CLASS(CImageTransferApp);
  wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CImageTransferApp);
