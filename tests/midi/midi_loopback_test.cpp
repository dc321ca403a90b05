// midi-loopback on a JACK server of the test's own: whatever a program sends
// to its ports comes back unchanged, SysEx and short messages alike.
#include <gtest/gtest.h>

#include "midi/midi_device.h"
#include "midi/midi_stream.h"
#include "tests/support/bytes.h"
#include "tests/support/child_process.h"
#include "tests/support/event_recorder.h"
#include "tests/support/jack_server.h"

namespace Efra::MIDI {
namespace {

using namespace Drovik::Test;

// Every message in the order it came, short ones with both data bytes (0
// where the message has none).
class CMessages : public wxEvtHandler {
 public:
  // Each event appends one hex string. SysEx is recorded at its reported length, and short
  // messages are always recorded as three bytes, so an echoed C0 05 is recorded as "C0 05 00".
  CMessages() {
    Bind(EVT_MIDI_SYSEX, [this](CEventSysEx& event) {
      int32_t length = 0;
      const uint8_t* data = event.GetData(&length);
      received.push_back(Hex(data, static_cast<size_t>(length)));
    });
    Bind(EVT_MIDI_MSG, [this](CEventMsg& event) {
      received.push_back(Hex({event.GetStatus(), event.GetData1(), event.GetData2()}));
    });
  }
  std::vector<std::string> received;
};

// Sends the bytes as one long message and pumps events until the driver marks the header done. The
// header points into the by-value parameter, which stays alive until it is unprepared. Unpreparing
// before kBufferDone could release the buffer while it is still being sent.
void Send(CMIDIOut& out, std::vector<uint8_t> bytes) {
  Driver::BufferHeader header;
  header.data = bytes.data();
  header.bufferLength = header.bytesRecorded = static_cast<uint32_t>(bytes.size());
  out.PrepareHeader(&header);
  ASSERT_EQ(out.LongMsg(&header), Driver::kOk);
  // A failed ASSERT here returns from Send only, not from the test.
  ASSERT_TRUE(PumpUntil([&] { return header.Has(Driver::kBufferDone); }));
  out.UnprepareHeader(&header);
}

// Setup runs in a fixed order: server, child, JACK driver, then the wait for the child's ports.
// Teardown undoes these steps in reverse.
TEST(MidiLoopback, SendsBackEveryMessageItReceives) {
  CJackServer server;
  ASSERT_TRUE(server.Ready()) << server.Log();
  CChildProcess loopback(MIDI_LOOPBACK_PATH, {"--api", "jack", "--name", "Loop"});
  ASSERT_TRUE(loopback.Started());
  Driver::UseDriver(JackDriver("drovik-test-host"));
  std::string in, out;
  // The child registers its ports after it starts, so the port lists are polled until both a
  // "Loop" input and a "Loop" output appear.
  ASSERT_TRUE(PumpUntil([&] {
    in = PortNamed(Driver::CurrentDriver().InputNames(), "Loop");
    out = PortNamed(Driver::CurrentDriver().OutputNames(), "Loop");
    return !in.empty() && !out.empty();
  })) << loopback.Output();

  CMessages echoes;
  // Input only, posting to echoes with id 0.
  auto input = CreateStream({in, ""}, &echoes, 0);
  auto output = OpenMIDIOut(out, nullptr);
  ASSERT_TRUE(input->HasInput() && output);

  // One SysEx, a three-byte, a two-byte and a one-byte message, so both event kinds and the
  // padding are exercised.
  const char* const sent[] = {"F0 33 7F 1A 07 00 00 58 F7", "90 3C 64", "C0 05", "F8"};
  for (const char* message : sent) Send(*output, Bytes(message));
  ASSERT_TRUE(PumpUntil([&] { return echoes.received.size() >= 4; })) << loopback.Output();
  EXPECT_EQ(echoes.received, (std::vector<std::string>{"F0 33 7F 1A 07 00 00 58 F7", "90 3C 64",
                                                       "C0 05 00", "F8 00 00"}));
  EXPECT_NE(loopback.Output().find("midi-loopback: \"Loop\" is echoing on jack."),
            std::string::npos)
      << loopback.Output();

  // Streams close before the driver is cleared, and the driver before the child is stopped.
  input.reset();
  output.reset();
  Driver::UseDriver(nullptr);
  EXPECT_EQ(loopback.Stop(), 0) << loopback.Output();
}

}  // namespace
}  // namespace Efra::MIDI
