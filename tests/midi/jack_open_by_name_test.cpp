// Opening a port by its name on a real JACK server, through the RtMidi
// backend: the client that opens the port finds it in its own listing, so the
// port opened is the one of that name, whichever others the server lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/midi_device.h"
#include "midi/midi_stream.h"
#include "midi/sysex.h"
#include "tests/support/event_recorder.h"
#include "tests/support/jack_server.h"

namespace Efra::MIDI {
namespace {

using namespace Drovik::Test;

void Send(CStream& stream, const std::vector<uint8_t>& bytes) {
  stream.SendSysEx(CSysEx(bytes.data(), static_cast<int32_t>(bytes.size())), nullptr);
}

class JackOpenByNameTest : public testing::Test {
 protected:
  void TearDown() override { Driver::UseDriver(nullptr); }

  // A program that publishes ports of this name.
  std::unique_ptr<CStream> Peer(const std::string& name, CEventRecorder& events) {
    Driver::UseDriver(JackDriver("drovik-test-" + name, name));
    return CreateStream({name, name}, &events, 2);
  }

  CJackServer server_;
};

TEST_F(JackOpenByNameTest, OpensThePortOfThatNameAndNoOther) {
  ASSERT_TRUE(server_.Ready()) << server_.Log();
  CEventRecorder aEvents, bEvents, hostEvents;
  const auto a = Peer("drovik-peer-a", aEvents);
  const auto b = Peer("drovik-peer-b", bEvents);
  ASSERT_TRUE(a && a->HasOutput() && b && b->HasOutput());

  Driver::UseDriver(JackDriver("drovik-test-host"));
  const std::string fromB = PortNamed(Driver::CurrentDriver().InputNames(), "drovik-peer-b");
  ASSERT_FALSE(fromB.empty());
  const auto host = CreateStream({fromB, ""}, &hostEvents, 1);
  ASSERT_TRUE(host && host->HasInput());

  Send(*a, {0xF0, 0x7D, 0x01, 0xF7});
  Send(*b, {0xF0, 0x7D, 0x02, 0xF7});
  ASSERT_TRUE(PumpUntil([&] { return !hostEvents.sysex.empty(); })) << server_.Log();
  PumpFor(std::chrono::milliseconds(200));
  ASSERT_EQ(hostEvents.sysex.size(), 1u);
  EXPECT_EQ(hostEvents.sysex[0].data, (std::vector<uint8_t>{0xF0, 0x7D, 0x02, 0xF7}));

  // A name that is not listed opens nothing, not even a port of a like name.
  EXPECT_EQ(OpenMIDIIn(fromB + " ", nullptr), nullptr);
  EXPECT_EQ(OpenMIDIOut("drovik-peer-c:drovik-peer-c", nullptr), nullptr);
}

}  // namespace
}  // namespace Efra::MIDI
