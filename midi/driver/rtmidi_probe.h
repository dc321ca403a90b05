// Whether each MIDI system the RtMidi backend can use is reachable now,
// asked of the system itself so that a missing one is named before any port
// is opened.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace Efra::MIDI::Driver {

// Whether each MIDI system can be reached now; why not, when it cannot.
bool AlsaAvailable(std::string& why);
bool JackAvailable(std::string& why);

// What a JACK server said to a client's opening: a busy one (a machine under
// load, other clients opening or closing) took the connection and then did
// not finish the opening.
enum class JackAnswer { kOpened, kNoServer, kBusy };
// Asks until a server opens or is found missing; a busy one is asked again,
// kJackAsks times in all, kBetweenJackAsks apart on the program's clock. No
// server at all is an answer at once.
constexpr int kJackAsks = 30;
constexpr std::chrono::milliseconds kBetweenJackAsks{100};
bool AskJackServer(const std::function<JackAnswer()>& ask, std::string& why);

// The MIDI libraries this program runs on, with their versions, for a bug
// report: "RtMidi 5.0.0, ALSA library 1.2.8, JACK 1.9.21".
std::string MidiLibraryVersions();

}  // namespace Efra::MIDI::Driver
