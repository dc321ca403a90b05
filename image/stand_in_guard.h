// Where the stand-in OS image may go. Its sections are noise under a real
// header: a real drum would erase its OS for it and be left with nothing that
// runs. Only the in-process simulated drum takes it without a yes.
#pragma once

#include <optional>

namespace Drovik::Firmware {

// Follows the version or the window's title wherever a stand-in build shows
// what it installs.
extern const char kStandInNote[];
// The environment variable whose "1" is a yes given beforehand.
extern const char kAllowStandInVariable[];

enum class StandInWrite {
  kWrite,   // go ahead
  kAsk,     // ask the user, and write only after a yes
  kRefuse,  // nobody to ask: stop before anything is sent
};

// standIn: the image is the stand-in. inProcessDrum: the MIDI devices are the
// in-process ones, behind which no drum can be. allowed: a yes given
// beforehand. canAsk: a user is there to answer a question.
StandInWrite DecideStandInWrite(bool standIn, bool inProcessDrum, bool allowed, bool canAsk);

// The variable's value: "1" is a yes; unset, empty or "0" a no; anything else
// nullopt, which is no answer.
std::optional<bool> ParseAllowStandIn(const char* value);

}  // namespace Drovik::Firmware
