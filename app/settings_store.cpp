/*
 * Points the toolkit's configuration at the saved-settings file named by the process environment;
 * an empty path leaves everything as it was.
 */
#include "app/settings_store.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include "cli/saved_ports.h"

namespace Drovik::App {

void UseSettingsStore(const wxString& appName, const wxString& vendorName) {
  const std::string file = Cli::SavedSettingsPath(&Cli::ProcessEnvironment);
  if (file.empty()) return;
  const wxString path = wxString::FromUTF8(file);
  wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
  // Set returns the object it replaces, which is deleted here.
  delete wxConfigBase::Set(
      new wxFileConfig(appName, vendorName, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
}

}  // namespace Drovik::App
