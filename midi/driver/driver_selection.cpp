/*
 * Picks and builds the MIDI driver for a system name, reads that name from DROVIK_MIDI_API, and
 * reports what kind of driver CurrentDriver holds by testing its dynamic type. ChooseDriver always
 * returns a driver: a failed or unknown choice yields a null driver carrying the reason as text.
 * For "sim", a hook set earlier through SetSimulatedDevices fills the new virtual driver.
 */
#include "midi/driver/driver_selection.h"

#include <cstdlib>

#include "midi/driver/rtmidi_driver.h"
#include "midi/driver/rtmidi_probe.h"

namespace Efra::MIDI::Driver {
namespace {

// A function-local static, so the installer set by SetSimulatedDevices is the one
// ChooseDriver("sim") applies; it stays empty until set.
std::function<void(CVirtualDriver&)>& SimulatedDevices() {
  static std::function<void(CVirtualDriver&)> install;
  return install;
}

DriverChoice Server(ServerApi api) {
  RtMidiOptions options;
  options.api = api;
  return {std::make_shared<CRtMidiDriver>(options), api == ServerApi::Jack ? "jack" : "alsa"};
}

// An empty api string marks "no system"; the reason travels inside the null driver.
DriverChoice None(std::string problem) {
  return {std::make_shared<CNullDriver>(std::move(problem)), ""};
}

}  // namespace

std::string EnvironmentApi() {
  const char* value = std::getenv("DROVIK_MIDI_API");
  return value == nullptr ? std::string() : std::string(value);
}

void SetSimulatedDevices(std::function<void(CVirtualDriver&)> install) {
  SimulatedDevices() = std::move(install);
}

bool UsesInProcessDevices() {
  return dynamic_cast<CVirtualDriver*>(&CurrentDriver()) != nullptr;
}

std::string CurrentApi() {
  IDriver& driver = CurrentDriver();
  // Any virtual driver counts as "sim", including one that ChooseDriver did not build.
  if (dynamic_cast<CVirtualDriver*>(&driver) != nullptr) return "sim";
  if (const auto* server = dynamic_cast<CRtMidiDriver*>(&driver)) {
    return server->Api() == ServerApi::Jack ? "jack" : "alsa";
  }
  return "none";
}

// A named system that cannot be opened fails with its reason rather than falling back to the other
// one. With the variable unset, ALSA is tried first: if ALSA fails with reason A and JACK with
// reason B, the text reads "No MIDI system could be opened: A and B."
DriverChoice ChooseDriver(const std::string& api) {
  std::string alsaWhy, jackWhy;
  if (api == "sim") {
    auto driver = std::make_shared<CVirtualDriver>();
    // With no installer set, the virtual driver is returned as constructed.
    if (SimulatedDevices()) SimulatedDevices()(*driver);
    return {driver, "sim"};
  }
  if (api == "alsa") {
    if (AlsaAvailable(alsaWhy)) return Server(ServerApi::Alsa);
    return None("No MIDI devices: " + alsaWhy + " (DROVIK_MIDI_API=alsa).");
  }
  if (api == "jack") {
    if (JackAvailable(jackWhy)) return Server(ServerApi::Jack);
    return None("No MIDI devices: " + jackWhy + " (DROVIK_MIDI_API=jack).");
  }
  if (!api.empty()) {
    return None("No MIDI devices: DROVIK_MIDI_API is \"" + api + "\"; use alsa, jack or sim.");
  }
  if (AlsaAvailable(alsaWhy)) return Server(ServerApi::Alsa);
  if (JackAvailable(jackWhy)) return Server(ServerApi::Jack);
  return None("No MIDI system could be opened: " + alsaWhy + " and " + jackWhy + ".");
}

}  // namespace Efra::MIDI::Driver
