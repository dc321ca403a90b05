// The port on a stream: frames out through the stream, events in from it,
// on a clock the test drives.
#include <gtest/gtest.h>

#include "clock/virtual_clock.h"
#include "midi/driver/virtual_driver.h"
#include "port/port_midi.h"
#include "tests/support/bytes.h"
#include "tests/support/event_recorder.h"
#include "tests/support/recording_protocol.h"
#include "tests/support/virtual_peer.h"

namespace Efra::Port {
namespace {

using namespace Drovik::Test;
using Haln::Port::CMsgBuffer;

class PortMidiTest : public testing::Test {
 protected:
  // The driver goes in before the device, and the device before the stream opened on its name with
  // port_ as receiver. The stream is handed to port_ before the protocol registers.
  void SetUp() override {
    MIDI::Driver::UseDriver(driver_);
    drum_ = driver_->AddDevice("Drum", &endpoint_);
    stream_ = MIDI::CreateStream({"Drum", "Drum"}, &port_, -1);
    port_.SetStream(stream_.get());
    port_.Register(&it_);
  }
  void TearDown() override {
    // The stream closes its ports while the driver is still installed.
    stream_.reset();
    MIDI::Driver::UseDriver(nullptr);
  }

  // Builds a frame of header and trailer only and sends it; the return is Send's result, a
  // sequence number when the frame is queued.
  int32_t SendHeaderOnly(Haln::Port::CProtocolBase& protocol, uint32_t type) {
    CMsgBuffer buffer(storage_, sizeof storage_ * 8);
    port_.EncodeBegin(&protocol, buffer, type, nullptr);
    port_.EncodeEnd(&protocol, buffer);
    return port_.Send(&protocol, buffer);
  }

  // First: everything after it runs on it, and goes before it.
  Drovik::Clock::CVirtualClock clock_;
  const Drovik::Clock::CUseClock useClock_{clock_};
  std::shared_ptr<MIDI::Driver::CVirtualDriver> driver_ =
      std::make_shared<MIDI::Driver::CVirtualDriver>();
  CRecordingEndpoint endpoint_;
  std::shared_ptr<MIDI::Driver::CVirtualDevice> drum_;
  CPortMIDI port_{0x1A};
  CRecordingProtocol it_{&port_, 2, 1};
  std::unique_ptr<MIDI::CStream> stream_;
  uint8_t storage_[128] = {};
};

TEST_F(PortMidiTest, SendQueuesTheFrameAndTheCompletionReachesTheSender) {
  const int32_t sequence = SendHeaderOnly(it_, 0);
  // A queued frame gets a positive sequence number, which comes back in it_.sent once the
  // completion is pumped through.
  EXPECT_GT(sequence, 0);
  ASSERT_TRUE(PumpUntil([&] { return endpoint_.Received().size() >= 1; }));
  EXPECT_EQ(Hex(endpoint_.Received()[0]), "F0 33 7F 1A 02 01 00 34 F7");
  ASSERT_TRUE(PumpUntil([&] { return !it_.sent.empty(); }));
  EXPECT_EQ(it_.sent, std::vector<int32_t>{sequence});
}

TEST_F(PortMidiTest, AProtocolThatDoesNotAskHearsNothingOfItsSends) {
  it_.asksForSent = false;
  const int32_t first = SendHeaderOnly(it_, 0);
  const int32_t second = SendHeaderOnly(it_, 1);
  EXPECT_GT(first, 0);
  // Sequence numbers rise by one per send. The second frame has type 1, which gives checksum 3C
  // instead of 34.
  EXPECT_EQ(second, first + 1);
  ASSERT_TRUE(PumpUntil([&] { return endpoint_.Received().size() >= 2; }));
  EXPECT_EQ(Hex(endpoint_.Received()[1]), "F0 33 7F 1A 02 01 01 3C F7");
  PumpFor(std::chrono::milliseconds(50));
  // With asksForSent false, no completion is passed on, even after extra pumping.
  EXPECT_TRUE(it_.sent.empty());
}

TEST_F(PortMidiTest, ACompletionForAnUnregisteredSenderIsDropped) {
  SendHeaderOnly(it_, 0);
  // Unregistered before the completion comes in, so the completion finds no sender and is dropped.
  port_.Unregister(&it_);
  ASSERT_TRUE(PumpUntil([&] { return endpoint_.Received().size() >= 1; }));
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(it_.sent.empty());
}

TEST_F(PortMidiTest, ReceivedFramesAreCheckedAndDispatched) {
  drum_->SendToHost(Bytes("F0 33 7F 1A 02 01 05 00 00 00 61 F7"));  // a bad checksum
  drum_->SendToHost(Bytes("F0 33 7F 1A 02 01 00 34 F7"));
  drum_->SendToHost({0xF8});  // a clock tick: no entry in the port's table
  drum_->SendToHost(Bytes("F0 43 10 4C 00 00 7E 00 F7"));  // another maker's SysEx
  // Of the four messages only the second passes every check; the others never reach the protocol,
  // as the single header shows.
  ASSERT_TRUE(PumpUntil([&] { return !it_.headers.empty(); }));
  PumpFor(std::chrono::milliseconds(50));
  ASSERT_EQ(it_.headers.size(), 1u);
  EXPECT_EQ(it_.headers[0].type, 0u);
}

TEST(PortMidiWithoutStream, SendsNothing) {
  CPortMIDI port(0x1A);
  CRecordingProtocol it(&port, 2, 1);
  uint8_t storage[16] = {};
  CMsgBuffer buffer(storage, sizeof storage * 8);
  port.EncodeBegin(&it, buffer, 0, nullptr);
  port.EncodeEnd(&it, buffer);
  // With no stream, Send returns -1 and SendWait returns 1, the code whose text is "Port failure".
  EXPECT_EQ(port.Send(&it, buffer), -1);
  EXPECT_EQ(port.SendWait(&it, buffer), 1);
}

}  // namespace
}  // namespace Efra::Port
