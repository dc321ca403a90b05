// The application object: names the settings store, opens the main window and
// passes the end of an update, verified or failed, on to it.
#pragma once

#include <wx/app.h>

#include "update/update_finished.h"

class CImageTransferFrame;

class CImageTransferApp : public wxApp, public IUpdateFinished {
 public:
  bool OnInit() override;
  int OnExit() override;
  void UpdateFinished() override;
  void UpdateFailed() override;

 private:
  CImageTransferFrame* m_frame = nullptr;  // owned by the toolkit

  wxDECLARE_DYNAMIC_CLASS(CImageTransferApp);
  wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(CImageTransferApp);
