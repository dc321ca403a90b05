#include "midi/settings_file.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/wfstream.h>

#include <cstdlib>

#include "midi/midi_settings.h"
#include "midi/product_names.h"

namespace Efra::MIDI {
namespace {

const std::string kSettingsFile = std::string(Drovik::kProgramName) + ".conf";

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

std::string Saved(const std::string& name) {
  return name == kNoPortName ? std::string() : name;
}

}  // namespace

const char* ProcessEnvironment(const char* name) {
  return std::getenv(name);
}

std::string UserPath(const Environment& environment, const char* variable, const char* fallback,
                     const std::string& name) {
  const char* xdg = environment(variable);
  if (Set(xdg)) return std::string(xdg) + "/" + name;
  const char* home = environment("HOME");
  if (Set(home)) return std::string(home) + "/" + fallback + "/" + name;
  return {};
}

std::string SettingsFilePath(const Environment& environment) {
  return UserPath(environment, "XDG_CONFIG_HOME", ".config", kSettingsFile);
}

void UseSettingsFile(const wxString& appName, const wxString& vendorName) {
  const std::string file = SettingsFilePath(&ProcessEnvironment);
  if (file.empty()) return;
  const wxString path = wxString::FromUTF8(file);
  wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
  delete wxConfigBase::Set(
      new wxFileConfig(appName, vendorName, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
}

// Built from a stream, the configuration object has no file to write back to.
SavedPorts ReadSavedPorts(wxInputStream& settings) {
  wxFileConfig config(settings, wxConvUTF8);
  CMIDISettings stored;
  stored.Load(config);
  return {Saved(stored.InName), Saved(stored.OutName)};
}

SavedPorts ReadSavedPorts(const std::string& path) {
  if (path.empty() || !wxFileName::FileExists(wxString::FromUTF8(path))) return {};
  wxFileInputStream file(wxString::FromUTF8(path));
  if (!file.IsOk()) return {};
  return ReadSavedPorts(file);
}

}  // namespace Efra::MIDI
