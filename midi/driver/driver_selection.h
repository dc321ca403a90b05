// Which MIDI backend the program uses, from DROVIK_MIDI_API: "alsa", "jack",
// "sim" (the in-process virtual devices), or unset for ALSA when it can be
// opened, else JACK when a server runs, else no devices and a reason why.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "midi/driver/midi_driver.h"
// AlsaAvailable and JackAvailable, for programs that name a system themselves.
#include "midi/driver/rtmidi_probe.h"
#include "midi/driver/virtual_driver.h"

namespace Efra::MIDI::Driver {

struct DriverChoice {
  std::shared_ptr<IDriver> driver;  // never null
  std::string api;                  // "alsa", "jack", "sim", or empty when none
};

std::string EnvironmentApi();
DriverChoice ChooseDriver(const std::string& api);

// Fills the virtual driver that "sim" selects (the simulated instrument).
void SetSimulatedDevices(std::function<void(CVirtualDriver&)> install);
// Whether the driver in use has only in-process devices ("sim", or one a test
// put in), so that nothing sent through it can reach an instrument.
bool UsesInProcessDevices();
// The MIDI system of the driver in use: "alsa", "jack", "sim", or "none".
std::string CurrentApi();

}  // namespace Efra::MIDI::Driver
