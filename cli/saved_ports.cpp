/*
 * Finds the updater window's settings file through XDG_CONFIG_HOME or HOME. It reads the saved
 * MIDI input and output names from the /MIDI/In/ and /MIDI/Out/ groups. An unset path, a missing
 * file or a missing key each give an empty name rather than an error.
 */
#include "cli/saved_ports.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/wfstream.h>

namespace Drovik::Cli {
namespace {

const char kSettingsFile[] = "Vantor Drovik OS Update.conf";

std::string ReadName(wxFileConfig& config, const char* group) {
  // The path is absolute, so each call reads its own group whatever the previous call set.
  config.SetPath(group);
  wxString name;
  if (!config.Read("Name", &name)) return {};
  return name.utf8_string();
}

bool Set(const char* value) {
  // An empty variable counts as unset, so an empty XDG_CONFIG_HOME falls back to HOME.
  return value != nullptr && *value != '\0';
}

}  // namespace

std::string SavedSettingsPath(const Environment& environment) {
  const char* xdg = environment("XDG_CONFIG_HOME");
  if (Set(xdg)) return std::string(xdg) + "/" + kSettingsFile;
  const char* home = environment("HOME");
  if (Set(home)) return std::string(home) + "/.config/" + kSettingsFile;
  return {};
}

// Built from a stream, the configuration object has no file to write back to.
SavedPorts ReadSavedPorts(wxInputStream& settings) {
  wxFileConfig config(settings, wxConvUTF8);
  SavedPorts ports;
  ports.in = ReadName(config, "/MIDI/In/");
  ports.out = ReadName(config, "/MIDI/Out/");
  return ports;
}

SavedPorts ReadSavedPorts(const std::string& path) {
  // Checking that the file exists first keeps a missing file from being opened at all.
  if (path.empty() || !wxFileName::FileExists(wxString::FromUTF8(path))) return {};
  wxFileInputStream file(wxString::FromUTF8(path));
  if (!file.IsOk()) return {};
  return ReadSavedPorts(file);
}

}  // namespace Drovik::Cli
