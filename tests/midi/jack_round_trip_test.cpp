// Two streams on a real JACK server, through the RtMidi backend: the peer
// publishes ports under a name, the host finds them by that name.
#include <gtest/gtest.h>

#include "midi/driver/rtmidi_driver.h"
#include "midi/midi_device.h"
#include "tests/support/jack_server.h"
#include "tests/support/round_trip.h"

namespace Efra::MIDI {
namespace {

using Drovik::Test::CJackServer;
using Drovik::Test::CRoundTrips;
using Drovik::Test::PumpUntil;

std::shared_ptr<Driver::IDriver> JackDriver(const std::string& published) {
  Driver::RtMidiOptions options;
  options.api = Driver::ServerApi::Jack;
  options.clientName = "drovik-test-host";
  options.publishedName = published;
  return std::make_shared<Driver::CRtMidiDriver>(options);
}

// The full JACK name of the published port, as the host's list shows it.
std::string Published(const std::vector<std::string>& names, const std::string& port) {
  for (const auto& name : names) {
    if (name.size() > port.size() + 1 &&
        name.compare(name.size() - port.size() - 1, std::string::npos, ":" + port) == 0) {
      return name;
    }
  }
  return {};
}

class JackRoundTripTest : public testing::Test {
 protected:
  void TearDown() override { Driver::UseDriver(nullptr); }
  CJackServer server_;
};

TEST_F(JackRoundTripTest, AThousandStopAndWaitRoundTripsLoseNothing) {
  ASSERT_TRUE(server_.Ready()) << server_.Log();
  CRoundTrips trips;
  Driver::UseDriver(JackDriver("drovik-peer"));
  trips.OpenPeer({"drovik-peer", "drovik-peer"});

  Driver::UseDriver(JackDriver(""));
  const std::string in = Published(Driver::CurrentDriver().InputNames(), "drovik-peer");
  const std::string out = Published(Driver::CurrentDriver().OutputNames(), "drovik-peer");
  ASSERT_FALSE(in.empty());
  ASSERT_FALSE(out.empty());
  EXPECT_NE(FindMIDIIn(in), -1);
  EXPECT_EQ(FindMIDIIn(in + " "), -1);
  trips.OpenHost({in, out});
  ASSERT_TRUE(trips.Opened());

  const int count = 1000;
  trips.Start(count);
  // A lost frame or reply stalls the exchange for good: no retries here.
  EXPECT_TRUE(PumpUntil([&] { return trips.Finished(); }, std::chrono::seconds(120)))
      << "stalled after " << trips.Replies() << " replies\n"
      << server_.Log();
  EXPECT_EQ(trips.Replies(), count);
  EXPECT_EQ(trips.Faults(), 0);
}

}  // namespace
}  // namespace Efra::MIDI
