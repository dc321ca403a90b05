#include "midi/driver/driver_selection.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdlib>

#include "midi/driver/rtmidi_driver.h"

namespace Efra::MIDI::Driver {
namespace {

// Both libraries print their connection failures to stderr; we report our own.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void QuietJack(const char*) {}

void SilenceLibraries() {
  snd_lib_error_set_handler(&QuietAlsa);
  jack_set_error_function(&QuietJack);
  jack_set_info_function(&QuietJack);
}

std::function<void(CVirtualDriver&)>& SimulatedDevices() {
  static std::function<void(CVirtualDriver&)> install;
  return install;
}

DriverChoice Server(ServerApi api) {
  RtMidiOptions options;
  options.api = api;
  return {std::make_shared<CRtMidiDriver>(options), api == ServerApi::Jack ? "jack" : "alsa"};
}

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

bool AlsaAvailable(std::string& why) {
  SilenceLibraries();
  snd_seq_t* seq = nullptr;
  const int error = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0);
  if (error < 0) {
    why = std::string("the ALSA sequencer cannot be opened (") + snd_strerror(error) + ")";
    return false;
  }
  snd_seq_close(seq);
  return true;
}

bool JackAvailable(std::string& why) {
  SilenceLibraries();
  jack_status_t status;
  jack_client_t* client = jack_client_open("drovik-probe", JackNoStartServer, &status);
  if (client == nullptr) {
    why = "no JACK server is running";
    return false;
  }
  jack_client_close(client);
  return true;
}

DriverChoice ChooseDriver(const std::string& api) {
  std::string alsaWhy, jackWhy;
  if (api == "sim") {
    auto driver = std::make_shared<CVirtualDriver>();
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
