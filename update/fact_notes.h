// The update's facts as a trace's reader wants them beside the frames: where
// the update stood when each phase and section began, what the drum said of
// itself, and why it failed. Every block acknowledged is a frame already, so
// those facts make no note.
#pragma once

#include <string>

#include "update/update_facts.h"

namespace Drovik {

// "phase sending: section 0 (code), 0 of 652250 bytes", ...; empty for a
// fact worth no note.
std::string FactNote(UpdateFact what, const UpdateFacts& facts);

}  // namespace Drovik
