// The MIDI ports chosen last in the updater's window, read from the window's
// settings file. The file is only read: the window owns it.
#pragma once

#include <string>

#include "cli/update_options.h"

class wxInputStream;

namespace Drovik::Cli {

// Empty where nothing is saved.
struct SavedPorts {
  std::string in;
  std::string out;
};

// "$XDG_CONFIG_HOME/Vantor Drovik OS Update.conf", else the same file under
// "$HOME/.config"; empty when neither variable is set.
std::string SavedSettingsPath(const Environment& environment);

SavedPorts ReadSavedPorts(wxInputStream& settings);
// Nothing saved when the file does not exist or cannot be read.
SavedPorts ReadSavedPorts(const std::string& path);

}  // namespace Drovik::Cli
