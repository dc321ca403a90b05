// The image-transfer protocol's messages (protocol 2; the host runs version 1).
// Every message with a payload codes its words, dwords and runs when the port
// says so; b byte (never coded, never masked), w word, d dword, run n bytes:
//
//   type  message             payload
//   0     CQryInfo            -
//   1     CRpyInfo            3 x (count w, count x entry), count 1 to 16;
//                             entry: info0 d, info1 d, eraseBlockSize d,
//                             and from version 3 on: name 8 x b, info2 d
//   2     CReqXfrBegin        memory w, index w, address d, size d
//   3     CAckXfrBegin        status w
//   4     CReqXfrData         length d, data run
//   5     CAckXfrData         status w
//   6     CReqXfrEnd          checksum w
//   7     CAckXfrEnd          status w
//   8     CReqErase           memory w, index w, block d
//   9     CAckErase           status w
//   10    CReqReset           -
//   11    CAckReset           status w
//   12    CReqChecksum        memory b, index b, address d, size d
//   13    CRpyChecksum        status b, checksum d
//   14    CReqMemDump         memory w, index w, address d, size d
//   15    CAckMemDump         status w, length d, data run
//   16    CReqMemWrite        memory w, index w, address d, info0 d (from version 1 on),
//                             length d, data run
//   17    CAckMemWrite        status w, info0 d
//   18    CReqUpdRefChecksum  -
//   19    CAckUpdRefChecksum  status w
//
// The versioned layouts follow the version of the protocol object that encodes
// or decodes the message, never the version byte of a received frame.
#pragma once

#include <cstdint>

#include "port/wire.h"
#include "protocol/msg_base.h"

namespace Haln::Protocol::IT {

using Port::CMsgBase;
using Port::CMsgBuffer;
using Port::CProtocolBase;

enum ITType : uint32_t {
  kQryInfo = 0,
  kRpyInfo = 1,
  kReqXfrBegin = 2,
  kAckXfrBegin = 3,
  kReqXfrData = 4,
  kAckXfrData = 5,
  kReqXfrEnd = 6,
  kAckXfrEnd = 7,
  kReqErase = 8,
  kAckErase = 9,
  kReqReset = 10,
  kAckReset = 11,
  kReqChecksum = 12,
  kRpyChecksum = 13,
  kReqMemDump = 14,
  kAckMemDump = 15,
  kReqMemWrite = 16,
  kAckMemWrite = 17,
  kReqUpdRefChecksum = 18,
  kAckUpdRefChecksum = 19,
};

// The first protocol versions whose layouts carry the optional fields.
constexpr uint32_t kMemWriteInfoVersion = 1;  // CReqMemWrite's info0
constexpr uint32_t kNamedEntryVersion = 3;    // CRpyInfo's name and info2

// Memory numbers of CReqXfrBegin and CReqErase.
constexpr uint32_t kMemoryCode = 0;
constexpr uint32_t kMemoryData = 2;

// An acknowledgement status of 0 is success; anything else ends the exchange.
constexpr uint32_t kStatusOk = 0;

class CQryInfo : public Port::CEmptyMsg<kQryInfo> {
 public:
  using CEmptyMsg::CEmptyMsg;
};

class CReqReset : public Port::CEmptyMsg<kReqReset> {
 public:
  using CEmptyMsg::CEmptyMsg;
};

class CReqUpdRefChecksum : public Port::CEmptyMsg<kReqUpdRefChecksum> {
 public:
  using CEmptyMsg::CEmptyMsg;
};

// One memory of the instrument, as CRpyInfo describes it. Only eraseBlockSize
// means anything to the host; the other fields are carried for the instrument.
struct CMemoryEntry {
  uint32_t info0 = 0;
  uint32_t info1 = 0;
  uint32_t eraseBlockSize = 0;  // bytes in one erase block
  char name[8] = {};            // not terminated
  uint32_t info2 = 0;
};

struct CMemoryDescription {
  static constexpr uint32_t kMaxEntries = 16;

  // As received: a count above kMaxEntries is kept, with no entries read.
  uint32_t count = 0;
  CMemoryEntry entries[kMaxEntries];
};

class CRpyInfo : public CMsgBase {
 public:
  static constexpr uint32_t kDescriptions = 3;

  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  CMemoryDescription descriptions[kDescriptions];
};

// The six acknowledgements differ only in their type number.
class CAckBase : public CMsgBase {
 public:
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t type;
  uint32_t status = kStatusOk;

 protected:
  CAckBase(CProtocolBase* protocol, uint32_t type) : CMsgBase(protocol), type(type) {}
};

class CAckXfrBegin : public CAckBase {
 public:
  explicit CAckXfrBegin(CProtocolBase* protocol) : CAckBase(protocol, kAckXfrBegin) {}
};

class CAckXfrData : public CAckBase {
 public:
  explicit CAckXfrData(CProtocolBase* protocol) : CAckBase(protocol, kAckXfrData) {}
};

class CAckXfrEnd : public CAckBase {
 public:
  explicit CAckXfrEnd(CProtocolBase* protocol) : CAckBase(protocol, kAckXfrEnd) {}
};

class CAckErase : public CAckBase {
 public:
  explicit CAckErase(CProtocolBase* protocol) : CAckBase(protocol, kAckErase) {}
};

class CAckReset : public CAckBase {
 public:
  explicit CAckReset(CProtocolBase* protocol) : CAckBase(protocol, kAckReset) {}
};

class CAckUpdRefChecksum : public CAckBase {
 public:
  explicit CAckUpdRefChecksum(CProtocolBase* protocol) : CAckBase(protocol, kAckUpdRefChecksum) {}
};

class CReqXfrBegin : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t memory = kMemoryCode;  // a word on the wire
  uint16_t index = 0;             // among the sections of the same memory, from 0
  uint32_t address = 0;           // target address in bytes
  uint32_t size = 0;              // section length in bytes
};

// A decoded data pointer is valid only during the handler call: it points into
// the shared run buffer, or into the received frame when plain.
class CReqXfrData : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t length = 0;
  const uint8_t* data = nullptr;  // not owned
};

class CReqXfrEnd : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint16_t checksum = 0;  // the section's data bytes summed modulo 65536
};

class CReqErase : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t memory = kMemoryCode;  // a word on the wire
  uint16_t index = 0;
  uint32_t block = 0;  // in units of the memory's eraseBlockSize
};

class CReqChecksum : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t memory = 0;  // a byte on the wire
  uint16_t index = 0;   // a byte on the wire
  uint32_t address = 0;
  uint32_t size = 0;
};

class CRpyChecksum : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t status = kStatusOk;  // a byte on the wire
  uint32_t checksum = 0;
};

class CReqMemDump : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t memory = 0;  // a word on the wire
  uint16_t index = 0;
  uint32_t address = 0;
  uint32_t size = 0;
};

class CAckMemDump : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t status = kStatusOk;  // a word on the wire
  uint32_t length = 0;
  const uint8_t* data = nullptr;  // not owned; decoded, valid during the handler call
};

class CReqMemWrite : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t memory = 0;  // a word on the wire
  uint16_t index = 0;
  uint32_t address = 0;
  uint32_t info0 = 0;  // travels only from version 1 on
  uint32_t length = 0;
  const uint8_t* data = nullptr;  // not owned; decoded, valid during the handler call
};

class CAckMemWrite : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t status = kStatusOk;  // a word on the wire
  uint32_t info0 = 0;
};

}  // namespace Haln::Protocol::IT
