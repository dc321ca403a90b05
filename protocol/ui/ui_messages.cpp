#include "protocol/ui/ui_messages.h"

#include <algorithm>
#include <iterator>

#include "port/port_base.h"

namespace Haln::Protocol::UI {

namespace {

uint8_t ByteField(uint32_t value) {
  return static_cast<uint8_t>(value);
}

// The characters before the terminating zero, or all of them when none.
uint32_t TextLength(const char* text) {
  return static_cast<uint32_t>(std::find(text, text + kMaxTextLength, '\0') - text);
}

// A count that announces more bytes than the rest of the frame holds makes the
// message a short frame, dropped like one whose fields ran past the end, even
// when the decoder itself leaves those bytes unread.
void ExpectPayload(const CMsgBase& message, CMsgBuffer& buffer, uint64_t bytes) {
  const uint64_t trailer = message.GetProtocol()->GetPort()->TrailerSize();
  const uint32_t length = buffer.GetBitLength(), position = buffer.GetPos();
  const uint64_t left = length > position ? (length - position) / 8 : 0;
  if (bytes + trailer > left) buffer.MarkOverrun();
}

}  // namespace

uint32_t CAckBegin::Encode(CMsgBuffer& buffer) {
  EncodeBegin(buffer, kAckBegin, nullptr);
  buffer.WriteDword(result);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckBegin::Decode(CMsgBuffer& buffer) {
  DecodeBegin(buffer, kAckBegin, nullptr);
  result = buffer.ReadDword();
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckEnd::Encode(CMsgBuffer& buffer) {
  EncodeBegin(buffer, kAckEnd, nullptr);
  buffer.WriteDword(result);
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CAckEnd::Decode(CMsgBuffer& buffer) {
  DecodeBegin(buffer, kAckEnd, nullptr);
  result = buffer.ReadDword();
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CRpyInfo::Encode(CMsgBuffer& buffer) {
  EncodeBegin(buffer, kRpyInfo, nullptr);
  buffer.WriteDword(result);
  buffer.WriteByte(ByteField(count));
  for (uint32_t i = 0; i < std::min(count, kMaxDisplayItems); ++i) {
    buffer.WriteByte(ByteField(items[i].kind));
    buffer.WriteByte(ByteField(items[i].rows));
    buffer.WriteByte(ByteField(items[i].columns));
  }
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CRpyInfo::Decode(CMsgBuffer& buffer) {
  DecodeBegin(buffer, kRpyInfo, nullptr);
  result = buffer.ReadDword();
  // A display of more than eight items sends its count and the first eight.
  count = std::min<uint32_t>(buffer.ReadByte(), kMaxDisplayItems);
  ExpectPayload(*this, buffer, uint64_t{count} * 3);
  for (uint32_t i = 0; i < count; ++i) {
    items[i].kind = buffer.ReadByte();
    items[i].rows = buffer.ReadByte();
    items[i].columns = buffer.ReadByte();
  }
  DecodeEnd(buffer);
  return End(buffer);
}

void CReqText::SetText(const char* value) {
  const uint32_t n = TextLength(value);
  std::fill(std::begin(text), std::end(text), '\0');
  std::copy(value, value + n, text);
}

uint32_t CReqText::Encode(CMsgBuffer& buffer) {
  EncodeBegin(buffer, kReqText, nullptr);
  buffer.WriteByte(ByteField(item));
  buffer.WriteByte(ByteField(row));
  buffer.WriteByte(ByteField(column));
  const uint32_t n = TextLength(text);
  buffer.WriteDword(n);
  for (uint32_t i = 0; i < n; ++i) buffer.WriteByte(static_cast<uint8_t>(text[i]));
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqText::Decode(CMsgBuffer& buffer) {
  DecodeBegin(buffer, kReqText, nullptr);
  item = buffer.ReadByte();
  row = buffer.ReadByte();
  column = buffer.ReadByte();
  const uint32_t n = buffer.ReadDword();
  ExpectPayload(*this, buffer, n);
  const uint32_t kept = std::min(n, kMaxReceivedTextLength);
  for (uint32_t i = 0; i < kept; ++i) text[i] = static_cast<char>(buffer.ReadByte());
  text[kept] = '\0';
  DecodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqProgress::Encode(CMsgBuffer& buffer) {
  EncodeBegin(buffer, kReqProgress, nullptr);
  buffer.WriteByte(ByteField(item));
  buffer.WriteByte(ByteField(row));
  buffer.WriteByte(ByteField(column));
  buffer.WriteByte(ByteField(percent));
  EncodeEnd(buffer);
  return End(buffer);
}

uint32_t CReqProgress::Decode(CMsgBuffer& buffer) {
  DecodeBegin(buffer, kReqProgress, nullptr);
  item = buffer.ReadByte();
  row = buffer.ReadByte();
  column = buffer.ReadByte();
  percent = buffer.ReadByte();
  DecodeEnd(buffer);
  return End(buffer);
}

}  // namespace Haln::Protocol::UI
