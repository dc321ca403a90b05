// The in-process simulated drum that drovik-update --simulate and
// DROVIK_MIDI_API=sim offer to the programs.
#pragma once

#include "midi/driver/virtual_driver.h"

namespace Drovik::Sim {

// Puts the drum, living as long as the program, into the virtual driver. Its
// restart keeps its proportion to the host's reboot pause when the time
// constants are scaled: a drum slower to restart than the host waits would
// not answer.
void InstallScaledSimulatedDrum(Efra::MIDI::Driver::CVirtualDriver& driver);

}  // namespace Drovik::Sim
