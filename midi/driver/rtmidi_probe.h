// Whether each MIDI system the RtMidi backend can use is reachable now,
// asked of the system itself so that a missing one is named before any port
// is opened.
#pragma once

#include <string>

namespace Efra::MIDI::Driver {

// Whether each MIDI system can be reached now; why not, when it cannot.
bool AlsaAvailable(std::string& why);
bool JackAvailable(std::string& why);

// The MIDI libraries this program runs on, with their versions, for a bug
// report: "RtMidi 5.0.0, ALSA library 1.2.8, JACK 1.9.21".
std::string MidiLibraryVersions();

}  // namespace Efra::MIDI::Driver
