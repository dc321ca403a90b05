/*
 * Frames outgoing messages and checks incoming ones. Receive reads the seven header bytes,
 * verifies the checksum and stores the header in header_ before dispatching, which leaves the
 * buffer at the first payload byte. A message's Decode then gets that stored header through
 * DecodeBegin, which reads nothing from the buffer itself. EncodeBegin and EncodeEnd write the
 * header and the trailer around a payload.
 */
#include "port/port_midi_base.h"

#include "port/crc16.h"
#include "port/port_errors.h"

namespace Haln::Port {

// Bytes 0 and 2 and the final F7 are not compared: bytes 0 and 2 are covered
// by the checksum, and peers rely on exactly these checks in this order.
uint32_t CPortMIDIBase::Receive(CMsgBuffer& buffer) {
  const uint32_t n = buffer.GetBitLength() / 8;
  if (n < kMinFrameSize) return kBufferSizeError;
  buffer.ReadByte();
  if (buffer.ReadByte() != kManufacturer) return kNotOurMidiMessage;
  buffer.ReadByte();
  const uint8_t device = buffer.ReadByte();
  if (device != device_ && device != kAnyDevice) return kUnknownMidiMessage;
  const uint32_t protocol = buffer.ReadByte();
  const uint32_t version = buffer.ReadByte();
  const uint32_t type = buffer.ReadByte();
  // ReadBits does not move the cursor, so it stays at byte 7, the first payload byte, for
  // Dispatch.
  const uint32_t checksum = buffer.ReadBits((n - 2) * 8, 8);
  if (FrameChecksum(buffer.GetData(), n - 2) != checksum) return kMessageCrcError;
  if (protocol >= kProtocolSlots) return kUnknownProtocol;
  // Example: a 12-byte frame carries 12 - 9 = 3 payload bytes.
  header_ = {protocol, version, type, true, n - kMinFrameSize};
  Slot(protocol)->Dispatch(buffer, header_);
  return kPortOk;
}

void CPortMIDIBase::DecodeBegin(CProtocolBase*, CMsgBuffer&, uint32_t, CMsgHeader* header) {
  if (header != nullptr) *header = header_;
}

void CPortMIDIBase::EncodeBegin(CProtocolBase* protocol, CMsgBuffer& buffer, uint32_t type,
                                bool* coded) {
  for (uint32_t byte : {uint32_t{kSysExStart}, uint32_t{kManufacturer}, uint32_t{kFixedByte},
                        uint32_t{device_}, protocol->GetNumber(), protocol->GetVersion(), type}) {
    buffer.WriteByte(static_cast<uint8_t>(byte));
  }
  if (coded != nullptr) *coded = true;
}

uint8_t CPortMIDIBase::DecodeEnd(CProtocolBase*, CMsgBuffer& buffer) {
  buffer.ReadByte();
  return buffer.ReadByte();
}

void CPortMIDIBase::EncodeEnd(CProtocolBase*, CMsgBuffer& buffer) {
  // The checksum covers every byte written so far, and FrameChecksum keeps it below 0x80 so it
  // stays SysEx data.
  const uint32_t n = buffer.GetPos() / 8;
  buffer.WriteByte(FrameChecksum(buffer.GetData(), n));
  buffer.WriteByte(kSysExEnd);
}

}  // namespace Haln::Port
