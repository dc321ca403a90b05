// The base of every protocol message: it knows its type and field layout, and
// encodes itself into, or decodes itself from, a buffer through its protocol.
//
// Encode, on a buffer at position 0: EncodeBegin (the port writes the header
// and says whether to code), the fields in wire order, EncodeEnd (checksum and
// F7); returns the frame length in bytes. Decode, on a buffer at the payload:
// DecodeBegin (the header of the frame being dispatched), the fields,
// DecodeEnd; returns position / 8.
#pragma once

#include <cstdint>

#include "port/msg_buffer.h"
#include "port/msg_header.h"
#include "port/protocol_base.h"

namespace Haln::Port {

class CMsgBase {
 public:
  explicit CMsgBase(CProtocolBase* protocol) : protocol_(protocol) {}
  virtual ~CMsgBase() = default;

  virtual uint32_t Encode(CMsgBuffer& buffer) = 0;
  virtual uint32_t Decode(CMsgBuffer& buffer) = 0;

  CProtocolBase* GetProtocol() const { return protocol_; }

 protected:
  void EncodeBegin(CMsgBuffer& buffer, uint32_t type, bool* coded) {
    protocol_->EncodeBegin(buffer, type, coded);
  }
  void EncodeEnd(CMsgBuffer& buffer) { protocol_->EncodeEnd(buffer); }
  void DecodeBegin(CMsgBuffer& buffer, uint32_t type, CMsgHeader* header) {
    protocol_->DecodeBegin(buffer, type, header);
  }
  void DecodeEnd(CMsgBuffer& buffer) { protocol_->DecodeEnd(buffer); }
  uint32_t End(const CMsgBuffer& buffer) const { return buffer.GetPos() / 8; }

 private:
  CProtocolBase* protocol_;
};

// Decodes a received message and hands it to the handler, unless the frame was
// too short for the message's fields: such a message is dropped unseen.
template <class Message, class Handler>
void DecodeAndHandle(CMsgBuffer& buffer, Message& message, Handler&& handle) {
  message.Decode(buffer);
  if (!buffer.Overrun()) handle(message);
}

}  // namespace Haln::Port

namespace Haln::Port {

// A message without fields: header and trailer only, never coded.
template <uint32_t Type>
class CEmptyMsg : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override {
    EncodeBegin(buffer, Type, nullptr);
    EncodeEnd(buffer);
    return End(buffer);
  }
  uint32_t Decode(CMsgBuffer& buffer) override {
    DecodeBegin(buffer, Type, nullptr);
    DecodeEnd(buffer);
    return End(buffer);
  }
};

}  // namespace Haln::Port
