/*
 * Encodes and decodes the control messages. Each Encode writes the frame header through
 * EncodeBegin, which also reports whether word and dword fields must be coded. It then writes the
 * fields, followed by the checksum and the end byte through EncodeEnd. Each Decode gets the header
 * the port stored on receipt through DecodeBegin and reads the fields in the same order and form.
 * It then consumes the trailer with DecodeEnd.
 */
#include "protocol/ctrl/ctrl_messages.h"

#include "protocol/coded_fields.h"

namespace Haln::Protocol::Ctrl {

using Port::CMsgHeader;
using Port::ReadDwordField;
using Port::ReadWordField;
using Port::WriteDwordField;
using Port::WriteWordField;

namespace {

// A byte field of a coded message has its top bit cleared, so that it stays SysEx data.
uint8_t ByteField(uint32_t value, bool coded) {
  // Example: 0xC5 becomes 0x45 when coded and stays 0xC5 otherwise.
  return static_cast<uint8_t>(coded ? value & 0x7F : value);
}

}  // namespace

uint32_t CRpyVersion::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  // Coded, the payload is 18 bytes: four byte fields, three words of 3 bytes and a dword of 5;
  // plain, it is 14.
  EncodeBegin(buffer, kRpyVersion, &coded);
  buffer.WriteByte(ByteField(info0, coded));
  buffer.WriteByte(ByteField(info1, coded));
  WriteWordField(buffer, info2, coded);
  buffer.WriteByte(ByteField(mode, coded));
  buffer.WriteByte(ByteField(info3, coded));
  WriteWordField(buffer, version, coded);
  WriteWordField(buffer, build, coded);
  WriteDwordField(buffer, info4, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CRpyVersion::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kRpyVersion, &header);
  // Byte fields are read as they arrive; the 7-bit mask is applied only when encoding.
  info0 = buffer.ReadByte();
  info1 = buffer.ReadByte();
  info2 = ReadWordField(buffer, header.coded);
  mode = buffer.ReadByte();
  info3 = buffer.ReadByte();
  version = ReadWordField(buffer, header.coded);
  build = ReadWordField(buffer, header.coded);
  info4 = ReadDwordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

void CRpyProtocol::SetProtocol(uint32_t number, uint32_t protocolVersion) {
  // Numbers past the arrays are ignored, which also keeps a decoded reply from writing out of
  // bounds.
  if (number >= Port::kProtocolSlots) return;
  present[number] = true;
  version[number] = protocolVersion;
}

uint32_t CRpyProtocol::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kRpyProtocol, &coded);
  const uint32_t countAt = buffer.GetPos();
  // This is a placeholder for the count, patched at countAt once the pairs are written; WriteBits
  // leaves the cursor after the last pair.
  buffer.WriteByte(0);
  uint32_t count = 0;
  for (uint32_t number = 0; number < Port::kProtocolSlots; ++number) {
    if (!present[number]) continue;
    buffer.WriteByte(static_cast<uint8_t>(number));
    buffer.WriteByte(static_cast<uint8_t>(version[number]));
    ++count;
  }
  // Example: with protocols 2, 6 and 7 present, the payload is 3, 2, v2, 6, v6, 7, v7; the count
  // never exceeds 16.
  buffer.WriteBits(countAt, count, 8);
  EncodeEnd(buffer);
  return End(buffer);
}

// Pairs for numbers above 15 are skipped.
uint32_t CRpyProtocol::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kRpyProtocol, &header);
  // Cleared first so that a protocol listed by an earlier reply does not carry over into this one;
  // the version array is not cleared.
  for (bool& flag : present) flag = false;
  const uint32_t count = buffer.ReadByte();
  // The loop stops at overrun because reads past the end yield zero, and each further pair would
  // mark protocol 0 present with version 0.
  for (uint32_t i = 0; i < count && !buffer.Overrun(); ++i) {
    const uint32_t number = buffer.ReadByte();
    const uint32_t protocolVersion = buffer.ReadByte();
    SetProtocol(number, protocolVersion);
  }
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqReboot::Encode(CMsgBuffer& buffer) {
  // No coded flag is asked for: the payload is a single byte, masked to 7 bits whatever the port
  // codes.
  EncodeBegin(buffer, kReqReboot, nullptr);
  buffer.WriteByte(static_cast<uint8_t>(mode & 0x7F));
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqReboot::Decode(CMsgBuffer& buffer) {
  DecodeBegin(buffer, kReqReboot, nullptr);
  mode = buffer.ReadByte();
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqBoot::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kReqBoot, &coded);
  WriteDwordField(buffer, value, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqBoot::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kReqBoot, &header);
  value = ReadDwordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CQryVersionSpec::Encode(CMsgBuffer& buffer) {
  EncodeBegin(buffer, kQryVersionSpec, nullptr);
  buffer.WriteByte(static_cast<uint8_t>(component));
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CQryVersionSpec::Decode(CMsgBuffer& buffer) {
  DecodeBegin(buffer, kQryVersionSpec, nullptr);
  component = buffer.ReadByte();
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CRpyVersionSpec::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kRpyVersionSpec, &coded);
  buffer.WriteByte(static_cast<uint8_t>(status));
  WriteWordField(buffer, version, coded);
  WriteWordField(buffer, build, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CRpyVersionSpec::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kRpyVersionSpec, &header);
  status = buffer.ReadByte();
  version = ReadWordField(buffer, header.coded);
  build = ReadWordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqSetSerial::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kReqSetSerial, &coded);
  WriteDwordField(buffer, serial, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqSetSerial::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kReqSetSerial, &header);
  serial = ReadDwordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckSetSerial::Encode(CMsgBuffer& buffer) {
  EncodeBegin(buffer, kAckSetSerial, nullptr);
  buffer.WriteByte(static_cast<uint8_t>(status));
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckSetSerial::Decode(CMsgBuffer& buffer) {
  DecodeBegin(buffer, kAckSetSerial, nullptr);
  status = buffer.ReadByte();
  DecodeEnd(buffer);
  return End(buffer);
}

}  // namespace Haln::Protocol::Ctrl
