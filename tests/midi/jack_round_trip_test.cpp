// Two streams on a real JACK server, through the RtMidi backend: the peer
// publishes ports under a name, the host finds them by that name.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "midi/driver/output_port.h"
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

// The MIDI library frees an output's buffer before it leaves the JACK server,
// while a cycle may still read it, so closed outputs on JACK are deleted only
// once no cycle can. Each output here is closed right after a burst of SysEx;
// those kept and deleted later must leave nothing for the sanitizers to find.
// (The library's race itself is too narrow to show on demand.)
TEST_F(JackRoundTripTest, OutputsClosedRightAfterABurstLeaveTheProgramStanding) {
  ASSERT_TRUE(server_.Ready()) << server_.Log();
  Driver::UseDriver(JackDriver("drovik-test-host", "drovik-host"));
  std::vector<uint8_t> frame(128, 0x10);
  frame.front() = 0xF0;
  frame.back() = 0xF7;
  for (int output = 0; output < 30; ++output) {
    std::unique_ptr<Driver::COutputPort> port;
    ASSERT_EQ(Driver::CurrentDriver().OpenOutputNamed("drovik-host", nullptr, port), Driver::kOk)
        << "output " << output;
    for (int message = 0; message < 16; ++message) {
      EXPECT_EQ(port->SendNow(frame.data(), frame.size()), Driver::kOk);
    }
  }
}

}  // namespace
}  // namespace Efra::MIDI
