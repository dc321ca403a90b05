/*
 * Encodes and decodes the image-transfer messages by hand, field by field in wire order. Each
 * Encode gets the coding flag from EncodeBegin, writes words, dwords and runs through the
 * coded-field helpers with it, and finishes with EncodeEnd and End; each Decode mirrors this,
 * taking the flag from the received header. Byte fields skip the helpers and are never coded.
 */
#include "protocol/it/it_messages.h"

#include "protocol/coded_fields.h"

namespace Haln::Protocol::IT {

using Port::CMsgHeader;
using Port::ReadDwordField;
using Port::ReadRun;
using Port::ReadWordField;
using Port::WriteDwordField;
using Port::WriteRun;
using Port::WriteWordField;

namespace {

// The version is the one the protocol object was built with, not the received header's, so
// decoding follows the local layout.
bool HasNamedEntries(const CMsgBase& message) {
  return message.GetProtocol()->GetVersion() >= kNamedEntryVersion;
}

// Version 0 leaves CReqMemWrite's info0 off the wire; versions 1 and up carry it.
bool HasMemWriteInfo(const CMsgBase& message) {
  return message.GetProtocol()->GetVersion() >= kMemWriteInfoVersion;
}

// A count outside 1 to 16 announces no entries, in both directions.
uint32_t EntriesOf(uint32_t count) {
  // Count 0 yields no entries and 16 yields 16, but 17 yields none rather than 16, so an oversized
  // count is never clipped to the array.
  return count <= CMemoryDescription::kMaxEntries ? count : 0;
}

// Writes three dwords, then, only when named, the eight name bytes with no terminator added,
// followed by info2.
void WriteEntry(CMsgBuffer& buffer, const CMemoryEntry& entry, bool named, bool coded) {
  WriteDwordField(buffer, entry.info0, coded);
  WriteDwordField(buffer, entry.info1, coded);
  WriteDwordField(buffer, entry.eraseBlockSize, coded);
  if (!named) return;
  // Name bytes go through WriteByte, so they are neither coded nor masked even in a coded frame.
  for (char c : entry.name) buffer.WriteByte(static_cast<uint8_t>(c));
  WriteDwordField(buffer, entry.info2, coded);
}

// Must read in exactly WriteEntry's order and with the same named flag, or every later field
// shifts.
void ReadEntry(CMsgBuffer& buffer, CMemoryEntry& entry, bool named, bool coded) {
  entry.info0 = ReadDwordField(buffer, coded);
  entry.info1 = ReadDwordField(buffer, coded);
  entry.eraseBlockSize = ReadDwordField(buffer, coded);
  if (!named) return;
  // All eight bytes are read; a name using all eight has no terminating zero.
  for (char& c : entry.name) c = static_cast<char>(buffer.ReadByte());
  entry.info2 = ReadDwordField(buffer, coded);
}

}  // namespace

// The entries written follow the count as it travels (a word), so that the
// frame reads back exactly as it was meant: a count the decoder would skip
// gets no entries here either.
uint32_t CRpyInfo::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kRpyInfo, &coded);
  const bool named = HasNamedEntries(*this);
  for (const CMemoryDescription& description : descriptions) {
    // The count is cut to a word first and the entry loop uses the cut value: count 65538 travels
    // as 2 and writes two entries, count 17 travels as 17 and writes none.
    const uint16_t count = static_cast<uint16_t>(description.count);
    WriteWordField(buffer, count, coded);
    for (uint32_t i = 0; i < EntriesOf(count); ++i) {
      WriteEntry(buffer, description.entries[i], named, coded);
    }
  }
  EncodeEnd(buffer);
  return End(buffer);
}

// Reads all three descriptions every time, each as a count word followed by its entries.
uint32_t CRpyInfo::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kRpyInfo, &header);
  const bool named = HasNamedEntries(*this);
  for (CMemoryDescription& description : descriptions) {
    // The received count is stored as is, even above 16; entries beyond those read keep their
    // earlier contents.
    description.count = ReadWordField(buffer, header.coded);
    // Stopping on overrun keeps a short frame from reading further entries; the outer loop still
    // reads the remaining counts.
    for (uint32_t i = 0; i < EntriesOf(description.count) && !buffer.Overrun(); ++i) {
      ReadEntry(buffer, description.entries[i], named, header.coded);
    }
  }
  DecodeEnd(buffer);
  return End(buffer);
}

// Serves every acknowledgement whose payload is a lone status word; the type member supplies the
// message number.
uint32_t CAckBase::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, type, &coded);
  // A status above 0xFFFF is cut to its low word, so 0x10001 travels as 1.
  WriteWordField(buffer, static_cast<uint16_t>(status), coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckBase::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, type, &header);
  status = ReadWordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqXfrBegin::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kReqXfrBegin, &coded);
  // memory is held in 32 bits but sent as a word, so 0x10002 arrives as 2.
  WriteWordField(buffer, static_cast<uint16_t>(memory), coded);
  WriteWordField(buffer, index, coded);
  WriteDwordField(buffer, address, coded);
  WriteDwordField(buffer, size, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqXfrBegin::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kReqXfrBegin, &header);
  memory = ReadWordField(buffer, header.coded);
  index = ReadWordField(buffer, header.coded);
  address = ReadDwordField(buffer, header.coded);
  size = ReadDwordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqXfrData::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kReqXfrData, &coded);
  // The length travels ahead of the run so the decoder knows how many bytes to ask ReadRun for.
  WriteDwordField(buffer, length, coded);
  WriteRun(buffer, data, length, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqXfrData::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kReqXfrData, &header);
  length = ReadDwordField(buffer, header.coded);
  // The message keeps only the pointer ReadRun returns, not the bytes themselves.
  data = ReadRun(buffer, length, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqXfrEnd::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kReqXfrEnd, &coded);
  WriteWordField(buffer, checksum, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqXfrEnd::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kReqXfrEnd, &header);
  checksum = ReadWordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqErase::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kReqErase, &coded);
  // As in CReqXfrBegin, memory is cut to a word; block is a full dword.
  WriteWordField(buffer, static_cast<uint16_t>(memory), coded);
  WriteWordField(buffer, index, coded);
  WriteDwordField(buffer, block, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqErase::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kReqErase, &header);
  memory = ReadWordField(buffer, header.coded);
  index = ReadWordField(buffer, header.coded);
  block = ReadDwordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

// The byte fields go out unmasked even in a coded message: the instrument
// reads them as whole bytes, so a caller keeps them below 0x80.
uint32_t CReqChecksum::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kReqChecksum, &coded);
  // Casting to uint8_t keeps only the low byte: memory 0x102 goes out as 0x02.
  buffer.WriteByte(static_cast<uint8_t>(memory));
  buffer.WriteByte(static_cast<uint8_t>(index));
  WriteDwordField(buffer, address, coded);
  WriteDwordField(buffer, size, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqChecksum::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kReqChecksum, &header);
  // Read back raw, so a byte of 0x80 or more arrives unchanged in memory and index.
  memory = buffer.ReadByte();
  index = buffer.ReadByte();
  address = ReadDwordField(buffer, header.coded);
  size = ReadDwordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CRpyChecksum::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kRpyChecksum, &coded);
  // status travels as one raw byte here, where the acknowledgements send it as a word.
  buffer.WriteByte(static_cast<uint8_t>(status));
  WriteDwordField(buffer, checksum, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CRpyChecksum::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kRpyChecksum, &header);
  status = buffer.ReadByte();
  checksum = ReadDwordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqMemDump::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kReqMemDump, &coded);
  WriteWordField(buffer, static_cast<uint16_t>(memory), coded);
  WriteWordField(buffer, index, coded);
  WriteDwordField(buffer, address, coded);
  WriteDwordField(buffer, size, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqMemDump::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kReqMemDump, &header);
  memory = ReadWordField(buffer, header.coded);
  index = ReadWordField(buffer, header.coded);
  address = ReadDwordField(buffer, header.coded);
  size = ReadDwordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckMemDump::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kAckMemDump, &coded);
  WriteWordField(buffer, static_cast<uint16_t>(status), coded);
  // Status word first, then length and the run, laid out as in CReqXfrData.
  WriteDwordField(buffer, length, coded);
  WriteRun(buffer, data, length, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckMemDump::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kAckMemDump, &header);
  status = ReadWordField(buffer, header.coded);
  length = ReadDwordField(buffer, header.coded);
  data = ReadRun(buffer, length, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqMemWrite::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kReqMemWrite, &coded);
  WriteWordField(buffer, static_cast<uint16_t>(memory), coded);
  WriteWordField(buffer, index, coded);
  WriteDwordField(buffer, address, coded);
  // Below version 1 the dword is left out and length follows address directly; Decode makes the
  // same test, so it reads this layout back for the same version.
  if (HasMemWriteInfo(*this)) WriteDwordField(buffer, info0, coded);
  WriteDwordField(buffer, length, coded);
  WriteRun(buffer, data, length, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqMemWrite::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kReqMemWrite, &header);
  memory = ReadWordField(buffer, header.coded);
  index = ReadWordField(buffer, header.coded);
  address = ReadDwordField(buffer, header.coded);
  if (HasMemWriteInfo(*this)) info0 = ReadDwordField(buffer, header.coded);
  length = ReadDwordField(buffer, header.coded);
  data = ReadRun(buffer, length, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckMemWrite::Encode(CMsgBuffer& buffer) {
  bool coded = false;
  EncodeBegin(buffer, kAckMemWrite, &coded);
  WriteWordField(buffer, static_cast<uint16_t>(status), coded);
  // Unlike CReqMemWrite's, this info0 is written at every version.
  WriteDwordField(buffer, info0, coded);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckMemWrite::Decode(CMsgBuffer& buffer) {
  CMsgHeader header;
  DecodeBegin(buffer, kAckMemWrite, &header);
  status = ReadWordField(buffer, header.coded);
  info0 = ReadDwordField(buffer, header.coded);
  DecodeEnd(buffer);
  return End(buffer);
}

}  // namespace Haln::Protocol::IT
