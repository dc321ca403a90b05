#include "midi/driver/jack_period.h"

#include <jack/jack.h>

#include "midi/driver/driver_selection.h"

namespace Efra::MIDI::Driver {
namespace {

// The library prints its connection failures to stderr; no server is an
// answer here, not an error.
void QuietJack(const char*) {}

}  // namespace

std::optional<ServerPeriod> AskJackPeriod() {
  jack_set_error_function(&QuietJack);
  jack_set_info_function(&QuietJack);
  jack_status_t status;
  jack_client_t* client = jack_client_open("drovik-period", JackNoStartServer, &status);
  if (client == nullptr) return std::nullopt;
  ServerPeriod period;
  period.frames = jack_get_buffer_size(client);
  period.sampleRate = jack_get_sample_rate(client);
  jack_client_close(client);
  // A server between its settings could say 0; no estimate beats a wrong one.
  if (period.frames == 0 || period.sampleRate == 0) return std::nullopt;
  return period;
}

std::optional<ServerPeriod> CurrentPeriod() {
  if (CurrentApi() != "jack") return std::nullopt;
  return AskJackPeriod();
}

}  // namespace Efra::MIDI::Driver
