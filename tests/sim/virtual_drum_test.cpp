// The simulated drum on the in-process MIDI backend, and as drovik-sim on a
// JACK server of the test's own; its ports vanishing at its restarts in both.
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

// Frames sent to the drum exactly as listed. The tests only send them and compare replies, and
// never build them from parts.
const std::vector<uint8_t> kQryVersion = Bytes("F0 33 7F 1A 07 00 00 58 F7");
const std::vector<uint8_t> kRebootIntoUpdate = Bytes("F0 33 7F 1A 07 00 04 04 71 F7");
const std::vector<uint8_t> kRebootIntoOs = Bytes("F0 33 7F 1A 07 00 04 00 51 F7");
constexpr size_t kModeByte = 12;  // in a version reply
// mode 0, version 120, build 101: the drum before an update
const std::vector<uint8_t> kRpyVersion =
    MakeFrame(7, 0, 1, Bytes("00 00 00 00 00 00 00 00 1E 00 00 19 20 00 00 00 00 00"));

// Sends a version query through a stream and waits for the reply.
std::vector<uint8_t> AskVersion(CStream& stream, CEventRecorder& events) {
  stream.SendSysEx(CSysEx(kQryVersion.data(), static_cast<int32_t>(kQryVersion.size())), nullptr);
  // On a time-out this returns an empty reply, which callers catch with their size checks. Because
  // it takes the last recorded SysEx, a recorder that already holds one returns it at once, so a
  // reused recorder must be cleared first.
  if (!PumpUntil([&] { return !events.sysex.empty(); })) return {};
  return events.sysex.back().data;
}

// Returns once the frame has reached the far end.
void Send(CStream& stream, const std::vector<uint8_t>& frame) {
  stream.SendSysExWait(CSysEx(frame.data(), static_cast<int32_t>(frame.size())));
}

TEST(VirtualDrum, AnswersUnderItsNameOnTheVirtualBackend) {
  auto driver = std::make_shared<Driver::CVirtualDriver>();
  CVirtualDrum drum(*driver);
  Driver::UseDriver(driver);
  EXPECT_EQ(driver->InputNames(), std::vector<std::string>{"Vantor Drovik Simulator"});
  CEventRecorder events;
  auto stream = CreateStream({kSimulatorName, kSimulatorName}, &events, 0);
  EXPECT_EQ(Hex(AskVersion(*stream, events)), Hex(kRpyVersion));
  // The stream is dropped before the driver is unset, the order every test here keeps.
  stream.reset();
  Driver::UseDriver(nullptr);
}

// A drum whose ports vanish at each restart, as a USB drum's do.
class VanishingDrum : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each test gets its own driver_ installed here and
  // removed in TearDown.
  void SetUp() override { Driver::UseDriver(driver_); }
  void TearDown() override { Driver::UseDriver(nullptr); }

  std::unique_ptr<CVirtualDrum> Drum(uint32_t rebootMs, uint32_t vanishMs, bool renumber) {
    CSimSettings settings;
    settings.rebootMs = rebootMs;
    settings.faults.vanishMs = vanishMs;
    settings.faults.vanishRenumber = renumber;
    return std::make_unique<CVirtualDrum>(*driver_, settings);
  }
  // Holds only when both lists hold exactly that one name, so it fails while the old name is still
  // listed beside the new one.
  bool WaitUntilListed(const std::string& name) {
    const std::vector<std::string> only{name};
    return PumpUntil(
        [&] { return driver_->InputNames() == only && driver_->OutputNames() == only; });
  }
  // Frames the drum has taken in since it was built. The tests use it to show which frames reached
  // the drum across a restart.
  uint64_t FramesReceived(CVirtualDrum& drum) { return drum.Instrument().Summary().framesReceived; }

  std::shared_ptr<Driver::CVirtualDriver> driver_ = std::make_shared<Driver::CVirtualDriver>();
};

TEST_F(VanishingDrum, ItsDeviceLeavesAtARestartAndReturnsUnderTheSameName) {
  // Restarts in 20 ms, while its ports stay away for 300 ms.
  auto drum = Drum(20, 300, false);
  CEventRecorder before;
  auto stream = CreateStream({kSimulatorName, kSimulatorName}, &before, 0);
  Send(*stream, kRebootIntoUpdate);
  // SendSysExWait has returned, so the drum already has the reboot frame, and its ports are
  // expected gone at that moment with no pumping in between.
  EXPECT_TRUE(driver_->InputNames().empty());
  EXPECT_TRUE(driver_->OutputNames().empty());
  Send(*stream, kQryVersion);
  EXPECT_EQ(FramesReceived(*drum), 1u) << "a frame sent while it is gone reached it";

  ASSERT_TRUE(WaitUntilListed(kSimulatorName));
  Send(*stream, kQryVersion);
  // Still 1: only the reboot frame ever arrived, because a stream opened before the restart does
  // not reach the returned ports.
  EXPECT_EQ(FramesReceived(*drum), 1u) << "the ports opened before it left still carry";
  CEventRecorder after;
  auto again = CreateStream({kSimulatorName, kSimulatorName}, &after, 0);
  const auto reply = AskVersion(*again, after);
  ASSERT_GT(reply.size(), kModeByte);
  // Mode 4 is what the drum reports after kRebootIntoUpdate, against mode 0 in kRpyVersion.
  EXPECT_EQ(reply[kModeByte], 4) << Hex(reply);
  EXPECT_TRUE(before.sysex.empty()) << "a reply went to the ports opened before it left";
}

TEST_F(VanishingDrum, RenumberedItReturnsUnderTheNextNumberEachTime) {
  // With renumbering, each return appends the next number to the name: " 2" after the first
  // restart and " 3" after the second.
  auto drum = Drum(20, 100, true);
  const std::string second = std::string(kSimulatorName) + " 2";
  const std::string third = std::string(kSimulatorName) + " 3";
  CEventRecorder events;
  auto stream = CreateStream({kSimulatorName, kSimulatorName}, &events, 0);
  Send(*stream, kRebootIntoUpdate);
  ASSERT_TRUE(WaitUntilListed(second));
  // The old stream's ports are gone, so a new one is opened on the renumbered name with the same
  // recorder.
  stream = CreateStream({second, second}, &events, 0);
  auto reply = AskVersion(*stream, events);
  ASSERT_GT(reply.size(), kModeByte);
  EXPECT_EQ(reply[kModeByte], 4) << Hex(reply);

  Send(*stream, kRebootIntoOs);
  ASSERT_TRUE(WaitUntilListed(third));
  // Cleared because AskVersion returns the last recorded SysEx: the mode-4 reply from before would
  // otherwise be returned at once.
  events.sysex.clear();
  stream = CreateStream({third, third}, &events, 0);
  EXPECT_EQ(Hex(AskVersion(*stream, events)), Hex(kRpyVersion));
  // The drum's own device name follows the renumbering too.
  EXPECT_EQ(drum->Device().Name(), third);
}

// Its ports are back before the drum has finished restarting: it stays silent
// until then, as it does without vanishing.
TEST_F(VanishingDrum, ItKeepsItsRestartSilenceWhenItsPortsReturnSooner) {
  // A 1500 ms restart with the ports back after only 20 ms, so the ports return long before the
  // drum answers again.
  auto drum = Drum(1500, 20, false);
  CEventRecorder events;
  auto stream = CreateStream({kSimulatorName, kSimulatorName}, &events, 0);
  Send(*stream, kRebootIntoUpdate);
  ASSERT_TRUE(WaitUntilListed(kSimulatorName));
  stream = CreateStream({kSimulatorName, kSimulatorName}, &events, 0);
  Send(*stream, kQryVersion);
  // The query sent during the restart adds nothing to the count, which stays at the reboot frame
  // alone.
  EXPECT_EQ(FramesReceived(*drum), 1u) << "it answered while restarting";
  // A query sent during the restart gets no answer, so each attempt sends a new one and waits up
  // to 100 ms. The 200 attempts bound the whole wait to about 20 s.
  for (int attempt = 0; attempt < 200 && events.sysex.empty(); ++attempt) {
    Send(*stream, kQryVersion);
    PumpUntil([&] { return !events.sysex.empty(); }, std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(events.sysex.empty());
  // The first reply that comes back is already from the updated mode.
  EXPECT_EQ(events.sysex[0].data[kModeByte], 4) << Hex(events.sysex[0].data);
}

TEST(DrovikSim, AnswersAVersionQueryOnAJackServer) {
  CJackServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  // drovik-sim runs as a separate process on this test's own JACK server, with its output kept for
  // the failure messages.
  CChildProcess sim(DROVIK_SIM_PATH, {"--api", "jack", "--reboot-ms", "100"});
  ASSERT_TRUE(sim.Started());
  Driver::UseDriver(JackDriver("drovik-test-host"));
  std::string in, out;
  // Polls both port lists until each holds a name found by PortNamed for kSimulatorName. PortNamed
  // gives empty while none is listed.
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
  // Stop sends SIGTERM, and 0 means drovik-sim then exited by itself with status 0 rather than
  // being killed.
  EXPECT_EQ(sim.Stop(), 0);
  // The summary at exit counts the one version query received and its one reply.
  EXPECT_NE(sim.Output().find("1 frames received, 1 sent, 0 bytes flashed"), std::string::npos)
      << sim.Output();
}

// drovik-sim closes its ports at the restart and publishes them again, here
// under the next number, as the drum's USB ports come back.
TEST(DrovikSim, ItsPortsVanishAtARestartAndComeBackRenumbered) {
  CJackServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  CChildProcess sim(DROVIK_SIM_PATH, {"--api", "jack", "--quiet", "--reboot-ms", "100", "--vanish",
                                      "300", "--vanish-renumber"});
  ASSERT_TRUE(sim.Started());
  Driver::UseDriver(JackDriver("drovik-test-host"));
  // listed needs the name in both lists; gone needs it absent from both, so one side lingering
  // counts as neither.
  const auto listed = [](const std::string& name) {
    return !PortNamed(Driver::CurrentDriver().InputNames(), name).empty() &&
           !PortNamed(Driver::CurrentDriver().OutputNames(), name).empty();
  };
  const auto gone = [](const std::string& name) {
    return PortNamed(Driver::CurrentDriver().InputNames(), name).empty() &&
           PortNamed(Driver::CurrentDriver().OutputNames(), name).empty();
  };
  ASSERT_TRUE(PumpUntil([&] { return listed(kSimulatorName); })) << sim.Output();
  CEventRecorder events;
  auto stream = CreateStream({PortNamed(Driver::CurrentDriver().InputNames(), kSimulatorName),
                              PortNamed(Driver::CurrentDriver().OutputNames(), kSimulatorName)},
                             &events, 0);
  ASSERT_TRUE(stream->HasInput() && stream->HasOutput());
  Send(*stream, kRebootIntoUpdate);
  // The old stream is kept until the ports are gone, and only then dropped.
  ASSERT_TRUE(PumpUntil([&] { return gone(kSimulatorName); })) << sim.Output();
  stream.reset();

  const std::string renamed = std::string(kSimulatorName) + " 2";
  ASSERT_TRUE(PumpUntil([&] { return listed(renamed); })) << sim.Output();
  // Once the renumbered ports appear, the old name must not be listed beside them.
  EXPECT_TRUE(gone(kSimulatorName));
  stream = CreateStream({PortNamed(Driver::CurrentDriver().InputNames(), renamed),
                         PortNamed(Driver::CurrentDriver().OutputNames(), renamed)},
                        &events, 0);
  ASSERT_TRUE(stream->HasInput() && stream->HasOutput());
  const auto reply = AskVersion(*stream, events);
  ASSERT_GT(reply.size(), kModeByte) << sim.Output();
  EXPECT_EQ(reply[kModeByte], 4) << Hex(reply);
  stream.reset();
  Driver::UseDriver(nullptr);
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_NE(sim.Output().find("the ports are gone for 300 ms"), std::string::npos) << sim.Output();
  // Two frames: the reboot request and the version query sent afterwards.
  EXPECT_NE(sim.Output().find("2 frames received"), std::string::npos) << sim.Output();
}

TEST(DrovikSim, SaysWhyWhenNoMidiSystemCanBeOpened) {
  // JACK_DEFAULT_SERVER names a server that no one runs, so no MIDI system can open. drovik-sim
  // must exit with status 1 and say why.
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
  // A bad option value ends the program with status 2, and the usage text follows the message.
  EXPECT_EQ(sim.Wait(30), 2);
  EXPECT_NE(sim.Output().find("bad value for --ack-status: five"), std::string::npos);
  EXPECT_NE(sim.Output().find("Usage: drovik-sim"), std::string::npos);
}

}  // namespace
}  // namespace Drovik::Sim
