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
#include "protocol/field_archive.h"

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
  // Versioned layouts follow the version of the protocol object that encodes
  // or decodes the message, never the version byte of a received frame.
  bool FromVersion(uint32_t version) const { return protocol_->GetVersion() >= version; }

 private:
  CProtocolBase* protocol_;
};

// Whether a message's words, dwords and runs may be coded: as the port says,
// or never (the port is not even asked).
enum class Coding { kAsPortSays, kPlain };

// A message of type Type whose payload is Derived's field list:
//
//   template <class A> void Fields(A& a) { a.Word(memory); a.Dword(size); }
//
// with A a CFieldWriter when encoding and a CFieldReader when decoding.
template <class Derived, uint32_t Type, Coding kCoding = Coding::kAsPortSays>
class CFieldsMsg : public CMsgBase {
 public:
  static constexpr uint32_t kType = Type;

  using CMsgBase::CMsgBase;

  uint32_t Encode(CMsgBuffer& buffer) override {
    bool coded = false;
    EncodeBegin(buffer, Type, kCoding == Coding::kPlain ? nullptr : &coded);
    CFieldWriter writer(buffer, coded);
    static_cast<Derived&>(*this).Fields(writer);
    EncodeEnd(buffer);
    return End(buffer);
  }
  uint32_t Decode(CMsgBuffer& buffer) override {
    CMsgHeader header;
    DecodeBegin(buffer, Type, kCoding == Coding::kPlain ? nullptr : &header);
    CFieldReader reader(buffer, header.coded, GetProtocol());
    static_cast<Derived&>(*this).Fields(reader);
    DecodeEnd(buffer);
    return End(buffer);
  }
};

// A message without fields: header and trailer only, never coded.
template <uint32_t Type>
class CEmptyMsg : public CFieldsMsg<CEmptyMsg<Type>, Type, Coding::kPlain> {
 public:
  using CFieldsMsg<CEmptyMsg<Type>, Type, Coding::kPlain>::CFieldsMsg;
  template <class A>
  void Fields(A&) {}
};

}  // namespace Haln::Port
