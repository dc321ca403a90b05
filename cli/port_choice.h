// Which MIDI input and output an update uses: the ones named on the command
// line or in the environment, else the window's saved choice; each must be a
// device that exists now.
#pragma once

#include <string>
#include <vector>

#include "midi/settings_file.h"

namespace Drovik::Cli {

using Efra::MIDI::SavedPorts;

struct PortChoice {
  std::string in;
  std::string out;
};

// A name stands for the port of that very name, or else for the one port
// that differs from it only in numbers; one given here also for the port
// PortList shows so. choice holds the names as listed.
// False, with the reason in error, when a port is missing or unknown; a name
// quoted there is escaped as the list's names are.
bool ChoosePorts(const std::string& in, const std::string& out, const SavedPorts& saved,
                 const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                 PortChoice& choice, std::string& error);

// The device lists as --list prints them, a name's control characters and
// bytes that are not UTF-8 written out as escapes.
std::string PortList(const std::vector<std::string>& inputs,
                     const std::vector<std::string>& outputs);

}  // namespace Drovik::Cli
