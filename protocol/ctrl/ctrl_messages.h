// The control protocol's messages (protocol 7, version 0). The messages whose
// Coding is not kPlain code their words and dwords when the port says so; byte
// fields are never coded. Each message's Fields lists its payload in wire
// order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "port/wire.h"
#include "protocol/msg_base.h"
#include "protocol/msg_names.h"

namespace Haln::Protocol::Ctrl {

using Port::CMsgBase;
using Port::CMsgBuffer;
using Port::CProtocolBase;

enum CtrlType : uint32_t {
  kQryVersion = 0,
  kRpyVersion = 1,
  kQryProtocol = 2,
  kRpyProtocol = 3,
  kReqReboot = 4,
  kReqBoot = 5,
  kQryVersionSpec = 6,
  kRpyVersionSpec = 7,
  kReqSetSerial = 8,
  kAckSetSerial = 9,
};

constexpr Port::CMessageName kMessageNames[] = {
    {kQryVersion, "CQryVersion"},         {kRpyVersion, "CRpyVersion"},
    {kQryProtocol, "CQryProtocol"},       {kRpyProtocol, "CRpyProtocol"},
    {kReqReboot, "CReqReboot"},           {kReqBoot, "CReqBoot"},
    {kQryVersionSpec, "CQryVersionSpec"}, {kRpyVersionSpec, "CRpyVersionSpec"},
    {kReqSetSerial, "CReqSetSerial"},     {kAckSetSerial, "CAckSetSerial"},
};

// The class name of the message of this type, or nullptr for a type this
// protocol does not have.
constexpr const char* MessageName(uint32_t type) {
  return Port::FindName(kMessageNames, type);
}

// Operating modes, as CRpyVersion reports them and CReqReboot asks for them.
constexpr uint32_t kModeNormal = 0;
constexpr uint32_t kModeUpdate = 4;
// Components of CQryVersionSpec.
constexpr uint32_t kComponentFirmware = 0;
constexpr uint32_t kComponentBootLoader = 4;
// CRpyVersionSpec's status when the component's version cannot be told.
constexpr uint32_t kVersionSpecUnknown = 3;

class CQryVersion : public Port::CEmptyMsg<kQryVersion> {
 public:
  using CEmptyMsg::CEmptyMsg;
};

class CQryProtocol : public Port::CEmptyMsg<kQryProtocol> {
 public:
  using CEmptyMsg::CEmptyMsg;
};

class CRpyVersion : public Port::CFieldsMsg<CRpyVersion, kRpyVersion> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.DataByte(info0);
    a.DataByte(info1);
    a.Word(info2);
    a.DataByte(mode);
    a.DataByte(info3);
    a.Word(version);
    a.Word(build);
    a.Dword(info4);
  }

  uint8_t info0 = 0;
  uint8_t info1 = 0;
  uint16_t info2 = 0;
  uint32_t mode = 0;  // kModeNormal or kModeUpdate
  uint32_t info3 = 0;
  uint16_t version = 0;  // in hundredths: 258 is 2.58
  uint16_t build = 0;
  uint32_t info4 = 0;
};

class CRpyProtocol : public Port::CFieldsMsg<CRpyProtocol, kRpyProtocol> {
 public:
  using CFieldsMsg::CFieldsMsg;

  // A count byte, then a (number, version) byte pair for each protocol
  // present, in ascending number. A received list replaces the whole table;
  // its pairs for numbers above 15 are skipped.
  template <class A>
  void Fields(A& a) {
    uint32_t count =
        static_cast<uint32_t>(std::count(std::begin(present), std::end(present), true));
    a.Byte(count);
    if constexpr (A::kReads) std::fill(std::begin(present), std::end(present), false);
    uint32_t number = 0;
    for (uint32_t i = 0; i < count && !a.Overrun(); ++i, ++number) {
      while (!A::kReads && !present[number]) ++number;  // the next one to send
      uint32_t protocolVersion = GetVersion(number);
      a.Byte(number);
      a.Byte(protocolVersion);
      if constexpr (A::kReads) SetProtocol(number, protocolVersion);
    }
  }

  bool HasProtocol(uint32_t number) const {
    return number < Port::kProtocolSlots && present[number];
  }
  uint32_t GetVersion(uint32_t number) const {
    return number < Port::kProtocolSlots ? version[number] : 0;
  }
  void SetProtocol(uint32_t number, uint32_t protocolVersion) {
    if (number >= Port::kProtocolSlots) return;
    present[number] = true;
    version[number] = protocolVersion;
  }

  bool present[Port::kProtocolSlots] = {};
  uint32_t version[Port::kProtocolSlots] = {};
};

class CReqReboot : public Port::CFieldsMsg<CReqReboot, kReqReboot, Port::Coding::kPlain> {
 public:
  CReqReboot(CProtocolBase* protocol, uint32_t mode = kModeNormal)
      : CFieldsMsg(protocol), mode(mode) {}

  template <class A>
  void Fields(A& a) {
    a.SevenBitByte(mode);
  }

  uint32_t mode;
};

class CReqBoot : public Port::CFieldsMsg<CReqBoot, kReqBoot> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.Dword(value);
  }

  uint32_t value = 0;
};

class CQryVersionSpec
    : public Port::CFieldsMsg<CQryVersionSpec, kQryVersionSpec, Port::Coding::kPlain> {
 public:
  CQryVersionSpec(CProtocolBase* protocol, uint32_t component = kComponentFirmware)
      : CFieldsMsg(protocol), component(component) {}

  template <class A>
  void Fields(A& a) {
    a.Byte(component);
  }

  uint32_t component;
};

class CRpyVersionSpec : public Port::CFieldsMsg<CRpyVersionSpec, kRpyVersionSpec> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.Byte(status);
    a.Word(version);
    a.Word(build);
  }

  uint16_t GetVersion() const { return version; }
  uint16_t GetBuild() const { return build; }

  uint32_t status = kVersionSpecUnknown;
  uint16_t version = 0xFFFF;
  uint16_t build = 0xFFFF;
};

class CReqSetSerial : public Port::CFieldsMsg<CReqSetSerial, kReqSetSerial> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.Dword(serial);
  }

  uint32_t serial = 0;
};

class CAckSetSerial : public Port::CFieldsMsg<CAckSetSerial, kAckSetSerial, Port::Coding::kPlain> {
 public:
  using CFieldsMsg::CFieldsMsg;

  template <class A>
  void Fields(A& a) {
    a.Byte(status);
  }

  uint32_t status = 0;
};

}  // namespace Haln::Protocol::Ctrl
