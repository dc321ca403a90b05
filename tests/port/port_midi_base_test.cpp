// Framing and the checks of received frames, in their order.
#include <gtest/gtest.h>

#include "port/crc16.h"
#include "port/port_errors.h"
#include "port/port_midi.h"
#include "tests/support/bytes.h"
#include "tests/support/recording_protocol.h"

namespace Haln::Port {
namespace {

using Drovik::Test::Bytes;
using Drovik::Test::CRecordingProtocol;
using Drovik::Test::Hex;

// The frame is taken by value, so the buffer points at a copy that lives through the call; its
// length is given in bits.
uint32_t Receive(CPortBase& port, std::vector<uint8_t> frame) {
  CMsgBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size() * 8));
  return port.Receive(buffer);
}

TEST(Crc16, MatchesTheStandardCheckValueAndTheFrameExamples) {
  const std::string digits = "123456789";
  // "123456789" is the customary input for a CRC check value.
  EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0x29B1);
  const struct {
    const char* bytes;
    uint16_t crc;
  } cases[] = {
      {"F0 33 7F 1A 02 01 00", 0x6918},
      {"F0 33 7F 7F 02 01 00", 0x8C8F},
      {"F0 33 7F 1A 10 01 00", 0x441B},
  };
  for (const auto& c : cases) {
    const auto bytes = Bytes(c.bytes);
    EXPECT_EQ(Crc16(bytes.data(), bytes.size()), c.crc) << c.bytes;
  }
  const auto header = Bytes("F0 33 7F 1A 02 01 00");
  // The checksum of the seven header bytes is 0x34, the byte that follows them in every accepted
  // frame below.
  EXPECT_EQ(FrameChecksum(header.data(), header.size()), 0x34);
}

class PortReceiveTest : public testing::Test {
 protected:
  void SetUp() override { port_.Register(&it_); }
  // 0x1A is what the port compares with the fourth frame byte; the cases show that 7F there is
  // accepted as well.
  Efra::Port::CPortMIDI port_{0x1A};
  // Protocol number 2 and version 1 match the fifth and sixth bytes of the frames below.
  CRecordingProtocol it_{&port_, 2, 1};
};

// The cases fix the order of checks. A wrong second byte gives kNotOurMidiMessage even with a
// wrong fourth byte and checksum, so it is checked first. A wrong fourth byte gives
// kUnknownMidiMessage even with checksum 00, so the address comes before the checksum. Protocol
// 0x10 is reported unknown only when its checksum, 0x22, is right, so the checksum comes before
// the protocol lookup. The 7F frame's checksum is 0x46, not 0x34, so the address byte is covered
// too.
TEST_F(PortReceiveTest, ChecksInOrderAndReportsTheFirstFailure) {
  const struct {
    const char* frame;
    uint32_t code;
  } cases[] = {
      {"F0 33 7F 1A 02 01 00 34 F7", kPortOk},
      {"F0 33 7F 7F 02 01 00 46 F7", kPortOk},  // to any device
      {"F0 33 7F 1A 02 01 00 34 00", kPortOk},  // the final F7 is not compared
      {"F0 33 7F 1B 02 01 00 34 F7", kUnknownMidiMessage},
      {"F0 33 7F 1B 02 01 00 00 F7", kUnknownMidiMessage},
      {"F0 41 7F 1A 02 01 00 34 F7", kNotOurMidiMessage},
      {"F0 41 7F 1B 02 01 00 00 F7", kNotOurMidiMessage},
      {"F0 33 7F 1A 10 01 00 22 F7", kUnknownProtocol},
      {"F0 33 7F 1A 10 01 00 23 F7", kMessageCrcError},
      {"F0 33 7F 1A 02 01 00 35 F7", kMessageCrcError},
      {"F0 33 7F 1A 02 02 00 34 F7", kMessageCrcError},     // version
      {"F0 33 7F 1A 02 01 01 34 F7", kMessageCrcError},     // type
      {"F1 33 7F 1A 02 01 00 34 F7", kMessageCrcError},     // byte 0
      {"F0 33 7E 1A 02 01 00 34 F7", kMessageCrcError},     // byte 2
      {"F0 33 7F 1A 02 01 00 00 34 F7", kMessageCrcError},  // payload
  };
  for (const auto& c : cases) EXPECT_EQ(Receive(port_, Bytes(c.frame)), c.code) << c.frame;
}

TEST_F(PortReceiveTest, AFrameShorterThanHeaderAndTrailerIsRefusedUnread) {
  // Exact-size copies, so that AddressSanitizer sees any read past them.
  for (const char* frame : {"", "F0", "F0 33 7F 1A", "F0 33 7F 1A 02 01 00 34"}) {
    const auto bytes = Bytes(frame);
    // One spare byte keeps the allocation non-empty for the empty frame; the length given to the
    // buffer leaves it out.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    CMsgBuffer buffer(exact.get(), static_cast<uint32_t>(bytes.size() * 8));
    // Even the eight bytes of a full header and checksum are refused: with 7 header and 2 trailer
    // bytes, nine is the least accepted.
    EXPECT_EQ(port_.Receive(buffer), kBufferSizeError) << frame;
  }
  EXPECT_TRUE(it_.headers.empty());
}

TEST_F(PortReceiveTest, AnAcceptedFrameReachesItsProtocolAtThePayload) {
  ASSERT_EQ(Receive(port_, Bytes("F0 33 7F 1A 02 01 00 34 F7")), kPortOk);
  ASSERT_EQ(it_.headers.size(), 1u);
  const CMsgHeader& header = it_.headers[0];
  EXPECT_EQ(header.protocol, 2u);
  EXPECT_EQ(header.version, 1u);
  EXPECT_EQ(header.type, 0u);
  EXPECT_TRUE(header.coded);
  EXPECT_EQ(header.length, 0u);
  // 56 bits is the end of the seven-byte header, where the payload begins.
  EXPECT_EQ(it_.positions[0], 56u);
}

TEST_F(PortReceiveTest, AFrameForAnEmptySlotIsAcceptedAndIgnored) {
  // The slot of number 2 is now empty, yet the frame passes every check and reports kPortOk.
  port_.Unregister(&it_);
  EXPECT_EQ(Receive(port_, Bytes("F0 33 7F 1A 02 01 00 34 F7")), kPortOk);
  EXPECT_TRUE(it_.headers.empty());
}

TEST(PortRegistry, ASecondProtocolOfOneNumberReplacesTheFirst) {
  Efra::Port::CPortMIDI port(0x1A);
  CRecordingProtocol first(&port, 2), second(&port, 2);
  EXPECT_EQ(port.Register(&first), 2);
  // Register answers with the slot number; the second protocol takes the slot over and the first
  // is no longer registered.
  EXPECT_EQ(port.Register(&second), 2);
  EXPECT_FALSE(port.IsRegistered(&first));
  EXPECT_TRUE(port.IsRegistered(&second));
  port.Unregister(&first);  // empties the slot, whoever holds it
  EXPECT_FALSE(port.IsRegistered(&second));
}

TEST(PortRegistry, ANumberOutsideTheTableIsRefused) {
  Efra::Port::CPortMIDI port(0x1A);
  CRecordingProtocol wild(&port, 16), wilder(&port, 0xFFFFFFFF);
  // Both numbers are refused with -1 and leave the table unchanged.
  EXPECT_EQ(port.Register(&wild), -1);
  EXPECT_EQ(port.Register(&wilder), -1);
  EXPECT_FALSE(port.IsRegistered(&wild));
  port.Unregister(&wilder);  // nothing happens
}

TEST(PortRegistry, ThePlaceholderIsNumberZeroAndIgnoresEverything) {
  CProtocolDummy& dummy = CProtocolDummy::Instance();
  EXPECT_EQ(dummy.GetNumber(), 0u);
  uint8_t byte = 0;
  // A zero-bit buffer: Dispatch reads nothing, so the position stays 0.
  CMsgBuffer buffer(&byte, 0);
  dummy.Dispatch(buffer, CMsgHeader{});
  EXPECT_EQ(buffer.GetPos(), 0u);
}

TEST(PortErrors, EveryCodeHasItsText) {
  Efra::Port::CPortMIDI port(0x1A);
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "OK"},
      {1, "Port failure"},
      {2, "Message CRC error"},
      {3, "Buffer size error"},
      {4, "Unknown protocol"},
      {5, "Unregistered protocol"},
      {6, "Send failed"},
      {7, "Unknown message"},
      {46, "MIDI Error"},
      {47, "Not a Tesmar MIDI Message"},
      {48, "Unknown MIDI Message"},
      {99, "Unknown MIDI Error"},
  };
  for (const auto& c : cases) EXPECT_STREQ(port.GetErrorText(c.code), c.text) << c.code;
}

TEST(PortFraming, EncodeWritesTheHeaderAndEncodeEndTheTrailer) {
  Efra::Port::CPortMIDI port(0x1A);
  CRecordingProtocol it(&port, 2, 1);
  uint8_t storage[16] = {};
  CMsgBuffer buffer(storage, sizeof storage * 8);
  bool coded = false;
  // EncodeBegin writes the seven-byte header and sets coded; EncodeEnd then appends the checksum
  // and the closing F7, moving from 56 to 72 bits.
  port.EncodeBegin(&it, buffer, 0, &coded);
  EXPECT_TRUE(coded);
  EXPECT_EQ(buffer.GetPos(), 56u);
  port.EncodeEnd(&it, buffer);
  EXPECT_EQ(buffer.GetPos(), 72u);
  EXPECT_EQ(Hex(storage, 9), "F0 33 7F 1A 02 01 00 34 F7");
  EXPECT_EQ(port.HeaderSize(), 7u);
  EXPECT_EQ(port.TrailerSize(), 2u);
  EXPECT_EQ(port.PortType(), 1u);
  EXPECT_EQ(port.MaxMessageSize(), 1024u);
}

}  // namespace
}  // namespace Haln::Port
