#include "app/settings_store.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace Drovik::App {

wxString SettingsFilePath(const wxString& appName) {
  wxString folder;
  if (!wxGetEnv("XDG_CONFIG_HOME", &folder) || folder.empty()) {
    folder = wxGetHomeDir() + "/.config";
  }
  return folder + "/" + appName + ".conf";
}

void UseSettingsStore(const wxString& appName, const wxString& vendorName) {
  const wxString path = SettingsFilePath(appName);
  wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
  delete wxConfigBase::Set(
      new wxFileConfig(appName, vendorName, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
}

}  // namespace Drovik::App
