// Where the window keeps the chosen MIDI ports between runs.
#pragma once

#include <wx/string.h>

namespace Drovik::App {

// "<config dir>/<application name>.conf", the config dir being
// $XDG_CONFIG_HOME or else ~/.config.
wxString SettingsFilePath(const wxString& appName);

// Makes that file the toolkit's default configuration object, creating its
// folder first: the toolkit would otherwise fail to save, with error boxes.
void UseSettingsStore(const wxString& appName, const wxString& vendorName);

}  // namespace Drovik::App
