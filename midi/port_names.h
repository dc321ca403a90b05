// Which port is a device the user chose before: the system may number the same
// device differently each time it appears (ALSA's client numbers, a JACK
// client's "-01", a bridge's "[24]"), while its words stay.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Efra::MIDI {

// a and b name the same device under other numbers: the same words in the
// same order, whatever numbers, blanks and punctuation stand between them.
// Names of nothing but numbers never match this way.
bool SameButForNumbers(const std::string& a, const std::string& b);

// The port among names that is the device named wanted: the first of that very
// name; else the one port that differs from it only in numbers; nullopt when
// there is none or more than one such port.
std::optional<size_t> FindPort(const std::vector<std::string>& names, const std::string& wanted);

}  // namespace Efra::MIDI
