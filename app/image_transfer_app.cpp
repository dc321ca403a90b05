#include "app/image_transfer_app.h"

#include "app/image_transfer_frame.h"
#include "image/embedded_resources.h"
#include "image/stand_in_guard.h"
#include "midi/product_names.h"
#include "midi/settings_file.h"

wxIMPLEMENT_DYNAMIC_CLASS(CImageTransferApp, wxApp);

// clang-format off
wxBEGIN_EVENT_TABLE(CImageTransferApp, wxApp)
wxEND_EVENT_TABLE()
    // clang-format on

    bool CImageTransferApp::OnInit() {
  wxApp::OnInit();
  SetVendorName(Drovik::kVendorName);
  const wxString name = Drovik::kProgramName;
  SetAppName(name);
  Efra::MIDI::UseSettingsFile(GetAppName(), GetVendorName());
  // A build for testing says so where a user looks before updating.
  wxString title = name;
  if (Drovik::Firmware::IsStandInImage()) {
    title += wxString::Format(" (%s)", Drovik::Firmware::kStandInNote);
  }
  m_frame = new CImageTransferFrame(title, wxDefaultPosition, wxDefaultSize);
  m_frame->Show(true);
  m_frame->Raise();
  return true;
}

// The toolkit's exit deletes the settings store.
int CImageTransferApp::OnExit() {
  return wxApp::OnExit();
}
