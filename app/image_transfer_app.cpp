#include "app/image_transfer_app.h"

#include "app/image_transfer_frame.h"
#include "app/settings_store.h"

wxIMPLEMENT_DYNAMIC_CLASS(CImageTransferApp, wxApp);

// clang-format off
wxBEGIN_EVENT_TABLE(CImageTransferApp, wxApp)
wxEND_EVENT_TABLE()
    // clang-format on

    bool CImageTransferApp::OnInit() {
  wxApp::OnInit();
  SetVendorName("Tesmar");
  const wxString name = wxString::Format("%s OS Update", "Vantor Drovik");
  SetAppName(name);
  Drovik::App::UseSettingsStore(GetAppName(), GetVendorName());
  m_frame = new CImageTransferFrame(name, wxDefaultPosition, wxDefaultSize);
  m_frame->Show(true);
  m_frame->Raise();
  return true;
}

// The toolkit's exit deletes the settings store.
int CImageTransferApp::OnExit() {
  return wxApp::OnExit();
}

void CImageTransferApp::UpdateFinished() {
  if (m_frame != nullptr) m_frame->UpdateFinished();
}
