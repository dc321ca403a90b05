// Where the chosen MIDI ports are kept between runs, for both programs: the
// window reads and writes them there (CMIDISettings, through the toolkit's
// default configuration object), drovik-update only reads them.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>

class wxInputStream;

namespace Efra::MIDI {

// Looks a variable up as getenv does: null when it is not set.
using Environment = std::function<const char*(const char* name)>;
// The process's own environment.
const char* ProcessEnvironment(const char* name);

// A per-user place in the XDG layout: "$variable/name", else
// "$HOME/fallback/name" (fallback ".config", ".local/state", ...); empty when
// neither variable is set.
std::string UserPath(const Environment& environment, const char* variable, const char* fallback,
                     const std::string& name);

// "$XDG_CONFIG_HOME/Vantor Drovik OS Update.conf", else the same file under
// "$HOME/.config"; empty when neither variable is set.
std::string SettingsFilePath(const Environment& environment);

// Makes that file the toolkit's default configuration object, creating its
// folder first: the toolkit would otherwise fail to save, with error boxes.
// Without a home or config folder the toolkit's own default stays.
void UseSettingsFile(const wxString& appName, const wxString& vendorName);

// The port names saved there; empty where nothing is saved.
struct SavedPorts {
  std::string in;
  std::string out;
};

SavedPorts ReadSavedPorts(wxInputStream& settings);
// Nothing saved when the file does not exist or cannot be read.
SavedPorts ReadSavedPorts(const std::string& path);

}  // namespace Efra::MIDI
