// The simulated drum on the in-process MIDI backend, and as drovik-sim on a
// JACK server of the test's own.
#include <gtest/gtest.h>

#include "midi/midi_stream.h"
#include "sim/virtual_drum.h"
#include "tests/support/bytes.h"
#include "tests/support/child_process.h"
#include "tests/support/event_recorder.h"
#include "tests/support/frames.h"
#include "tests/support/jack_server.h"

namespace Drovik::Sim {
namespace {

using namespace Drovik::Test;
using namespace Efra::MIDI;

const std::vector<uint8_t> kQryVersion = Bytes("F0 33 7F 1A 07 00 00 58 F7");
// mode 0, version 120, build 101: the drum before an update
const std::vector<uint8_t> kRpyVersion =
    MakeFrame(7, 0, 1, Bytes("00 00 00 00 00 00 00 00 1E 00 00 19 20 00 00 00 00 00"));

// Sends a version query through a stream and waits for the reply.
std::vector<uint8_t> AskVersion(CStream& stream, CEventRecorder& events) {
  stream.SendSysEx(CSysEx(kQryVersion.data(), static_cast<int32_t>(kQryVersion.size())), nullptr);
  if (!PumpUntil([&] { return !events.sysex.empty(); })) return {};
  return events.sysex.back().data;
}

TEST(VirtualDrum, AnswersUnderItsNameOnTheVirtualBackend) {
  auto driver = std::make_shared<Driver::CVirtualDriver>();
  CVirtualDrum drum(*driver);
  Driver::UseDriver(driver);
  EXPECT_EQ(driver->InputNames(), std::vector<std::string>{"Vantor Drovik Simulator"});
  CEventRecorder events;
  auto stream = CreateStream({kSimulatorName, kSimulatorName}, &events, 0);
  EXPECT_EQ(Hex(AskVersion(*stream, events)), Hex(kRpyVersion));
  stream.reset();
  Driver::UseDriver(nullptr);
}

TEST(DrovikSim, AnswersAVersionQueryOnAJackServer) {
  CJackServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  CChildProcess sim(DROVIK_SIM_PATH, {"--api", "jack", "--reboot-ms", "100"});
  ASSERT_TRUE(sim.Started());
  Driver::UseDriver(JackDriver("drovik-test-host"));
  std::string in, out;
  ASSERT_TRUE(PumpUntil([&] {
    in = PortNamed(Driver::CurrentDriver().InputNames(), kSimulatorName);
    out = PortNamed(Driver::CurrentDriver().OutputNames(), kSimulatorName);
    return !in.empty() && !out.empty();
  })) << sim.Output();
  CEventRecorder events;
  auto stream = CreateStream({in, out}, &events, 0);
  ASSERT_TRUE(stream->HasInput() && stream->HasOutput());
  EXPECT_EQ(Hex(AskVersion(*stream, events)), Hex(kRpyVersion)) << sim.Output();
  stream.reset();
  Driver::UseDriver(nullptr);
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_NE(sim.Output().find("1 frames received, 1 sent, 0 bytes flashed"), std::string::npos)
      << sim.Output();
}

TEST(DrovikSim, SaysWhyWhenNoMidiSystemCanBeOpened) {
  CChildProcess sim(DROVIK_SIM_PATH, {"--api", "jack"},
                    {"JACK_DEFAULT_SERVER=drovik-no-such-server"});
  EXPECT_EQ(sim.Wait(30), 1);
  EXPECT_NE(sim.Output().find("drovik-sim: no MIDI system could be opened: no JACK server is "
                              "running."),
            std::string::npos)
      << sim.Output();
}

TEST(DrovikSim, RefusesABadOptionWithUsage) {
  CChildProcess sim(DROVIK_SIM_PATH, {"--ack-status", "five"});
  EXPECT_EQ(sim.Wait(30), 2);
  EXPECT_NE(sim.Output().find("bad value for --ack-status: five"), std::string::npos);
  EXPECT_NE(sim.Output().find("Usage: drovik-sim"), std::string::npos);
}

}  // namespace
}  // namespace Drovik::Sim
