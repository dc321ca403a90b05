// Where the window keeps the chosen MIDI ports between runs: the file that
// drovik-update reads them from (cli/saved_ports.h).
#pragma once

#include <wx/string.h>

namespace Drovik::App {

// Makes that file the toolkit's default configuration object, creating its
// folder first: the toolkit would otherwise fail to save, with error boxes.
// Without a home or config folder the toolkit's own default stays.
void UseSettingsStore(const wxString& appName, const wxString& vendorName);

}  // namespace Drovik::App
