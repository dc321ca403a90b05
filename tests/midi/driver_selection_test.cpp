// Choosing the MIDI system, and saying why there are no devices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "clock/virtual_clock.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/rtmidi_probe.h"

namespace Efra::MIDI::Driver {
namespace {

// Points JACK clients at a server that does not exist, so that the machine's
// own JACK, if any, cannot change the outcome.
class NoJackServer {
 public:
  NoJackServer() { setenv("JACK_DEFAULT_SERVER", "drovik-no-such-server", 1); }
  ~NoJackServer() { unsetenv("JACK_DEFAULT_SERVER"); }
};

TEST(DriverSelection, AnUnknownApiGivesNoDevicesAndSaysWhy) {
  const DriverChoice choice = ChooseDriver("winmm");
  EXPECT_EQ(choice.api, "");
  EXPECT_TRUE(choice.driver->InputNames().empty());
  EXPECT_EQ(choice.driver->Problem(),
            "No MIDI devices: DROVIK_MIDI_API is \"winmm\"; use alsa, jack or sim.");
}

TEST(DriverSelection, JackWithoutAServerGivesNoDevicesAndSaysWhy) {
  NoJackServer none;
  const DriverChoice choice = ChooseDriver("jack");
  EXPECT_EQ(choice.api, "");
  EXPECT_TRUE(choice.driver->OutputNames().empty());
  EXPECT_EQ(choice.driver->Problem(),
            "No MIDI devices: no JACK server is running (DROVIK_MIDI_API=jack).");
}

TEST(DriverSelection, UnsetFallsBackInOrderAndNeverCrashes) {
  NoJackServer none;
  std::string why;
  const bool alsa = AlsaAvailable(why);
  const DriverChoice choice = ChooseDriver("");
  if (alsa) {
    EXPECT_EQ(choice.api, "alsa");
    EXPECT_EQ(choice.driver->Problem(), "");
  } else {
    EXPECT_EQ(choice.api, "");
    EXPECT_NE(choice.driver->Problem().find("No MIDI system could be opened"), std::string::npos);
    EXPECT_NE(choice.driver->Problem().find("no JACK server is running"), std::string::npos);
  }
}

TEST(DriverSelection, SimGivesTheVirtualDevicesInstalledForIt) {
  SetSimulatedDevices([](CVirtualDriver& driver) { driver.AddDevice("Vantor Drovik Simulator"); });
  const DriverChoice choice = ChooseDriver("sim");
  SetSimulatedDevices(nullptr);
  EXPECT_EQ(choice.api, "sim");
  EXPECT_EQ(choice.driver->InputNames(), std::vector<std::string>{"Vantor Drovik Simulator"});
  EXPECT_EQ(choice.driver->OutputNames(), std::vector<std::string>{"Vantor Drovik Simulator"});
}

// The stand-in OS image goes without a question only where no drum can be.
TEST(DriverSelection, OnlyTheVirtualDriverHasInProcessDevices) {
  NoJackServer none;
  UseDriver(ChooseDriver("sim").driver);
  EXPECT_TRUE(UsesInProcessDevices());
  UseDriver(std::make_shared<CVirtualDriver>());
  EXPECT_TRUE(UsesInProcessDevices());
  UseDriver(ChooseDriver("jack").driver);
  EXPECT_FALSE(UsesInProcessDevices());
  UseDriver(nullptr);
}

// A busy server is asked again, a tenth of a second apart, for three seconds
// at most; a missing one is an answer at once.
TEST(DriverSelection, ABusyJackServerIsAskedAgainAndAMissingOneIsNot) {
  using A = JackAnswer;
  const std::vector<A> busy(kJackAsks, A::kBusy);
  struct Case {
    std::vector<A> answers;
    bool available;
    std::string why;
    size_t asked;
    int waitedMs;
  } const cases[] = {
      {{A::kOpened}, true, "", 1, 0},
      {{A::kNoServer}, false, "no JACK server is running", 1, 0},
      {{A::kBusy, A::kBusy, A::kOpened}, true, "", 3, 200},
      {{A::kBusy, A::kNoServer}, false, "no JACK server is running", 2, 100},
      {busy, false, "the JACK server does not answer", kJackAsks, 2900},
  };
  for (const Case& c : cases) {
    Drovik::Clock::CVirtualClock clock;
    const Drovik::Clock::CUseClock use(clock);
    const auto start = clock.Now();
    std::deque<A> answers(c.answers.begin(), c.answers.end());
    answers.push_back(A::kOpened);  // never reached unless the probe asks too often
    size_t asked = 0;
    std::string why;
    const bool available = AskJackServer(
        [&] {
          ++asked;
          const A answer = answers.front();
          answers.pop_front();
          return answer;
        },
        why);
    SCOPED_TRACE(c.why + " after " + std::to_string(c.answers.size()) + " answers");
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(c.waitedMs));
  }
}

}  // namespace
}  // namespace Efra::MIDI::Driver
