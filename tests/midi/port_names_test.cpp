// Finding a device again when the system has numbered it differently.
#include <gtest/gtest.h>

#include "midi/port_names.h"

namespace Efra::MIDI {
namespace {

TEST(PortNames, SameButForNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      // ALSA's client and port numbers.
      {"Vantor Drovik:Vantor Drovik MIDI 1 24:0", "Vantor Drovik:Vantor Drovik MIDI 1 28:0", true},
      // A JACK client's suffix.
      {"drum", "drum-01", true},
      {"drum-01", "drum-02", true},
      // A bridge's client number in brackets, inside the name.
      {"a2j:Drum [24] (capture): Drum MIDI 1", "a2j:Drum [28] (capture): Drum MIDI 1", true},
      {"Drum 31", "Drum 7", true},
      {"Vantor Drovik Simulator", "Vantor Drovik Simulator 2", true},
      // A JACK port of a client renumbered: the number brings its own blank.
      {"Vantor Drovik Simulator:Vantor Drovik Simulator",
       "Vantor Drovik Simulator 2:Vantor Drovik Simulator 2", true},
      {"Drum", "Drum", true},
      // A number between words keeps them apart, whatever separates it.
      {"Drum 1 In", "Drum-2-In", true},
      {"Drum", "Keyboard", false},
      {"Drum In", "Drum Out", false},
      {"Drum In 3", "Drum Out 3", false},
      {"DrumIn", "Drum In", false},
      {"Drum 1 In", "DrumIn", false},
      {"drum", "Drum-01", false},
      // Nothing but numbers names no device.
      {"24:0", "28:0", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(SameButForNumbers(c.a, c.b), c.same);
    EXPECT_EQ(SameButForNumbers(c.b, c.a), c.same);
  }
}

TEST(PortNames, FindPort) {
  struct Case {
    std::vector<std::string> names;
    std::string wanted;
    std::optional<size_t> found;
  };
  const Case cases[] = {
      {{"Midi Through Port-0 14:0", "Drum 24:0"}, "Drum 28:0", 1},
      {{"Keyboard", "drum-02"}, "drum-01", 1},
      {{"Drum 31", "Keyboard 31"}, "Drum 7", 0},
      {{"Keyboard", "Vantor Drovik Simulator 2"}, "Vantor Drovik Simulator", 1},
      // The first of the very name, even before number variants and duplicates.
      {{"drum-02", "drum-01", "drum-01"}, "drum-01", 1},
      {{"Drum"}, "Drum", 0},
      // Two ports that differ from it only in numbers: either may be the one.
      {{"drum-02", "drum-03"}, "drum-01", std::nullopt},
      {{"Keyboard", "Drum Out"}, "Drum In", std::nullopt},
      {{"Drum", "Keyboard"}, "", std::nullopt},
      {{""}, "", std::nullopt},
      {{}, "Drum", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(FindPort(c.names, c.wanted), c.found);
  }
}

}  // namespace
}  // namespace Efra::MIDI
