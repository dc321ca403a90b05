// The control protocol's messages (protocol 7, version 0). Payloads, in wire
// order (b byte, w word, d dword); the messages marked * code their words and
// dwords when the port says so:
//
//   type  message            payload
//   0     CQryVersion        -
//   1     CRpyVersion *      info0 b, info1 b, info2 w, mode b, info3 b,
//                            version w, build w, info4 d
//   2     CQryProtocol       -
//   3     CRpyProtocol       count b, count x (number b, version b)
//   4     CReqReboot         mode b (bit 7 cleared)
//   5     CReqBoot *         value d
//   6     CQryVersionSpec    component b
//   7     CRpyVersionSpec *  status b, version w, build w
//   8     CReqSetSerial *    serial d
//   9     CAckSetSerial      status b
#pragma once

#include <cstdint>

#include "port/wire.h"
#include "protocol/msg_base.h"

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

class CRpyVersion : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint8_t info0 = 0;
  uint8_t info1 = 0;
  uint16_t info2 = 0;
  uint32_t mode = 0;  // kModeNormal or kModeUpdate
  uint32_t info3 = 0;
  uint16_t version = 0;  // in hundredths: 258 is 2.58
  uint16_t build = 0;
  uint32_t info4 = 0;
};

class CRpyProtocol : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  bool HasProtocol(uint32_t number) const {
    return number < Port::kProtocolSlots && present[number];
  }
  uint32_t GetVersion(uint32_t number) const {
    return number < Port::kProtocolSlots ? version[number] : 0;
  }
  void SetProtocol(uint32_t number, uint32_t protocolVersion);

  bool present[Port::kProtocolSlots] = {};
  uint32_t version[Port::kProtocolSlots] = {};
};

class CReqReboot : public CMsgBase {
 public:
  CReqReboot(CProtocolBase* protocol, uint32_t mode = kModeNormal)
      : CMsgBase(protocol), mode(mode) {}
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t mode;
};

class CReqBoot : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t value = 0;
};

class CQryVersionSpec : public CMsgBase {
 public:
  CQryVersionSpec(CProtocolBase* protocol, uint32_t component = kComponentFirmware)
      : CMsgBase(protocol), component(component) {}
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t component;
};

class CRpyVersionSpec : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint16_t GetVersion() const { return version; }
  uint16_t GetBuild() const { return build; }

  uint32_t status = kVersionSpecUnknown;
  uint16_t version = 0xFFFF;
  uint16_t build = 0xFFFF;
};

class CReqSetSerial : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t serial = 0;
};

class CAckSetSerial : public CMsgBase {
 public:
  using CMsgBase::CMsgBase;
  uint32_t Encode(CMsgBuffer& buffer) override;
  uint32_t Decode(CMsgBuffer& buffer) override;

  uint32_t status = 0;
};

}  // namespace Haln::Protocol::Ctrl
