/*
 * Checks whether the ALSA sequencer or a JACK server can be reached by opening a client and
 * closing it again at once, after muting both libraries' own error printing, and turns a failure
 * into a reason. AskJackServer takes the asking as a function and holds only the retry policy, so
 * the loop can run with any ask.
 */
#include "midi/driver/rtmidi_probe.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <chrono>

#include "clock/clock.h"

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

}  // namespace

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
  return AskJackServer(
      [] {
        jack_status_t status = JackFailure;
        // JackNoStartServer makes the probe look only for a server already running; it never
        // starts one.
        jack_client_t* client = jack_client_open("drovik-probe", JackNoStartServer, &status);
        if (client != nullptr) {
          jack_client_close(client);
          return JackAnswer::kOpened;
        }
        // Only a server that could not even be reached sets this.
        return (status & JackServerFailed) != 0 ? JackAnswer::kNoServer : JackAnswer::kBusy;
      },
      why);
}

bool AskJackServer(const std::function<JackAnswer()>& ask, std::string& why) {
  // asked starts at 1, so with kJackAsks at 30 the thirtieth busy answer ends the loop with no
  // pause after it: at most 29 pauses of 100 ms, about 2.9 s in all.
  for (int asked = 1;; ++asked) {
    switch (ask()) {
      case JackAnswer::kOpened: return true;
      case JackAnswer::kNoServer: why = "no JACK server is running"; return false;
      case JackAnswer::kBusy: break;
    }
    if (asked == kJackAsks) {
      why = "the JACK server does not answer";
      return false;
    }
    Drovik::Clock::Pause(kBetweenJackAsks);
  }
}

std::string MidiLibraryVersions() {
  return "RtMidi " + RtMidi::getVersion() + ", ALSA library " + snd_asoundlib_version() +
         ", JACK " + jack_get_version_string();
}

}  // namespace Efra::MIDI::Driver
