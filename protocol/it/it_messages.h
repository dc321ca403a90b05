// The image-transfer protocol's messages (protocol 2; the host runs version 1).
// Every message with a payload codes its words, dwords and runs when the port
// says so; its byte fields are never coded and never masked. Each message's
// Fields lists its payload in wire order.
#pragma once

#include <cstdint>

#include "port/wire.h"
#include "protocol/msg_base.h"
#include "protocol/msg_names.h"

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

constexpr Port::CMessageName kMessageNames[] = {
    {kQryInfo, "CQryInfo"},
    {kRpyInfo, "CRpyInfo"},
    {kReqXfrBegin, "CReqXfrBegin"},
    {kAckXfrBegin, "CAckXfrBegin"},
    {kReqXfrData, "CReqXfrData"},
    {kAckXfrData, "CAckXfrData"},
    {kReqXfrEnd, "CReqXfrEnd"},
    {kAckXfrEnd, "CAckXfrEnd"},
    {kReqErase, "CReqErase"},
    {kAckErase, "CAckErase"},
    {kReqReset, "CReqReset"},
    {kAckReset, "CAckReset"},
    {kReqChecksum, "CReqChecksum"},
    {kRpyChecksum, "CRpyChecksum"},
    {kReqMemDump, "CReqMemDump"},
    {kAckMemDump, "CAckMemDump"},
    {kReqMemWrite, "CReqMemWrite"},
    {kAckMemWrite, "CAckMemWrite"},
    {kReqUpdRefChecksum, "CReqUpdRefChecksum"},
    {kAckUpdRefChecksum, "CAckUpdRefChecksum"},
};

// The class name of the message of this type, or nullptr for a type this
// protocol does not have.
constexpr const char* MessageName(uint32_t type) {
  return Port::FindName(kMessageNames, type);
}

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

  template <class A>
  void Fields(A& a, bool named) {
    a.Dword(info0);
    a.Dword(info1);
    a.Dword(eraseBlockSize);
    if (!named) return;
    for (char& c : name) a.Byte(c);
    a.Dword(info2);
  }
};

struct CMemoryDescription {
  static constexpr uint32_t kMaxEntries = 16;

  // The entries that travel with the count as it travels (a word): a count
  // outside 1 to 16 announces none, in both directions, so that a frame reads
  // back exactly as it was meant.
  uint32_t Announced() const {
    const uint16_t sent = static_cast<uint16_t>(count);
    return sent <= kMaxEntries ? sent : 0;
  }

  // As received: a count above kMaxEntries is kept, with no entries read.
  uint32_t count = 0;
  CMemoryEntry entries[kMaxEntries];
};

class CRpyInfo : public Port::CFieldsMsg<CRpyInfo, kRpyInfo> {
 public:
  static constexpr uint32_t kDescriptions = 3;

  using CFieldsMsg::CFieldsMsg;

  // Entries carry a name and info2 from version 3 on.
  template <class A>
  void Fields(A& a) {
    const bool named = FromVersion(kNamedEntryVersion);
    for (CMemoryDescription& description : descriptions) {
      a.Word(description.count);
      const uint32_t announced = description.Announced();
      for (uint32_t i = 0; i < announced && !a.Overrun(); ++i) {
        description.entries[i].Fields(a, named);
      }
    }
  }

  CMemoryDescription descriptions[kDescriptions];
};

// Every acknowledgement begins with its status.
template <class Derived, uint32_t Type>
class CAckMsg : public Port::CFieldsMsg<Derived, Type> {
 public:
  using Port::CFieldsMsg<Derived, Type>::CFieldsMsg;

  uint32_t status = kStatusOk;  // a word on the wire

 protected:
  template <class A>
  void StatusFields(A& a) {
    a.Word(status);
  }
};

// The six acknowledgements with nothing after their status differ only in
// their type number.
template <uint32_t Type>
class CAck : public CAckMsg<CAck<Type>, Type> {
 public:
  using CAckMsg<CAck<Type>, Type>::CAckMsg;

  template <class A>
  void Fields(A& a) {
    this->StatusFields(a);
  }
};

class CAckXfrBegin : public CAck<kAckXfrBegin> {
 public:
  using CAck::CAck;
};

class CAckXfrData : public CAck<kAckXfrData> {
 public:
  using CAck::CAck;
};

class CAckXfrEnd : public CAck<kAckXfrEnd> {
 public:
  using CAck::CAck;
};

class CAckErase : public CAck<kAckErase> {
 public:
  using CAck::CAck;
};

class CAckReset : public CAck<kAckReset> {
 public:
  using CAck::CAck;
};

class CAckUpdRefChecksum : public CAck<kAckUpdRefChecksum> {
 public:
  using CAck::CAck;
};

// Every request aimed at one memory begins with where it is.
template <class Derived, uint32_t Type>
class CMemoryMsg : public Port::CFieldsMsg<Derived, Type> {
 public:
  using Port::CFieldsMsg<Derived, Type>::CFieldsMsg;

  uint32_t memory = kMemoryCode;  // a word on the wire
  uint16_t index = 0;             // among the sections of the same memory, from 0

 protected:
  template <class A>
  void MemoryFields(A& a) {
    a.Word(memory);
    a.Word(index);
  }
};

// The layout of CReqXfrBegin and CReqMemDump: a range of one memory.
template <uint32_t Type>
class CMemoryRangeMsg : public CMemoryMsg<CMemoryRangeMsg<Type>, Type> {
 public:
  using CMemoryMsg<CMemoryRangeMsg<Type>, Type>::CMemoryMsg;

  template <class A>
  void Fields(A& a) {
    this->MemoryFields(a);
    a.Dword(address);
    a.Dword(size);
  }

  uint32_t address = 0;  // target address in bytes
  uint32_t size = 0;     // length in bytes
};

class CReqXfrBegin : public CMemoryRangeMsg<kReqXfrBegin> {
 public:
  using CMemoryRangeMsg::CMemoryRangeMsg;
};

class CReqMemDump : public CMemoryRangeMsg<kReqMemDump> {
 public:
  using CMemoryRangeMsg::CMemoryRangeMsg;
};

// A decoded data pointer is valid only during the handler call: it points into
// the shared run buffer, or into the received frame when plain.
class CReqXfrData : public Port::CFieldsMsg<CReqXfrData, kReqXfrData> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.Dword(length);
    a.Run(data, length);
  }

  uint32_t length = 0;
  const uint8_t* data = nullptr;  // not owned
};

class CReqXfrEnd : public Port::CFieldsMsg<CReqXfrEnd, kReqXfrEnd> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.Word(checksum);
  }

  uint16_t checksum = 0;  // the section's data bytes summed modulo 65536
};

class CReqErase : public CMemoryMsg<CReqErase, kReqErase> {
 public:
  using CMemoryMsg::CMemoryMsg;

  template <class A>
  void Fields(A& a) {
    MemoryFields(a);
    a.Dword(block);
  }

  uint32_t block = 0;  // in units of the memory's eraseBlockSize
};

// The byte fields go out unmasked even in a coded message: the instrument
// reads them as whole bytes, so a caller keeps them below 0x80.
class CReqChecksum : public Port::CFieldsMsg<CReqChecksum, kReqChecksum> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.Byte(memory);
    a.Byte(index);
    a.Dword(address);
    a.Dword(size);
  }

  uint32_t memory = 0;  // a byte on the wire
  uint16_t index = 0;   // a byte on the wire
  uint32_t address = 0;
  uint32_t size = 0;
};

class CRpyChecksum : public Port::CFieldsMsg<CRpyChecksum, kRpyChecksum> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.Byte(status);
    a.Dword(checksum);
  }

  uint32_t status = kStatusOk;  // a byte on the wire
  uint32_t checksum = 0;
};

class CAckMemDump : public CAckMsg<CAckMemDump, kAckMemDump> {
 public:
  using CAckMsg::CAckMsg;

  template <class A>
  void Fields(A& a) {
    StatusFields(a);
    a.Dword(length);
    a.Run(data, length);
  }

  uint32_t length = 0;
  const uint8_t* data = nullptr;  // not owned; decoded, valid during the handler call
};

class CReqMemWrite : public CMemoryMsg<CReqMemWrite, kReqMemWrite> {
 public:
  using CMemoryMsg::CMemoryMsg;

  template <class A>
  void Fields(A& a) {
    MemoryFields(a);
    a.Dword(address);
    if (FromVersion(kMemWriteInfoVersion)) a.Dword(info0);
    a.Dword(length);
    a.Run(data, length);
  }

  uint32_t address = 0;
  uint32_t info0 = 0;  // travels only from version 1 on
  uint32_t length = 0;
  const uint8_t* data = nullptr;  // not owned; decoded, valid during the handler call
};

class CAckMemWrite : public CAckMsg<CAckMemWrite, kAckMemWrite> {
 public:
  using CAckMsg::CAckMsg;

  template <class A>
  void Fields(A& a) {
    StatusFields(a);
    a.Dword(info0);
  }

  uint32_t info0 = 0;
};

}  // namespace Haln::Protocol::IT
