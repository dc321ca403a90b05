// Two streams on a real JACK server, through the RtMidi backend: the peer
// publishes ports under a name, the host finds them by that name.
#include <gtest/gtest.h>

#include "midi/midi_device.h"
#include "tests/support/jack_server.h"
#include "tests/support/round_trip.h"

namespace Efra::MIDI {
namespace {

using namespace Drovik::Test;

class JackRoundTripTest : public testing::Test {
 protected:
  void TearDown() override { Driver::UseDriver(nullptr); }
  CJackServer server_;
};

TEST_F(JackRoundTripTest, AThousandStopAndWaitRoundTripsLoseNothing) {
  ASSERT_TRUE(server_.Ready()) << server_.Log();
  CRoundTrips trips;
  Driver::UseDriver(JackDriver("drovik-test-peer", "drovik-peer"));
  trips.OpenPeer({"drovik-peer", "drovik-peer"});

  Driver::UseDriver(JackDriver("drovik-test-host"));
  const std::string in = PortNamed(Driver::CurrentDriver().InputNames(), "drovik-peer");
  const std::string out = PortNamed(Driver::CurrentDriver().OutputNames(), "drovik-peer");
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
