// The image-transfer protocol: memory description, erasing, section transfer,
// and the checksum, dump, write and reset messages that complete the set.
// Every message type is accepted in both directions; a client overrides the
// handlers of the messages it acts on.
#pragma once

#include "port/port_base.h"
#include "protocol/it/it_messages.h"

namespace Haln::Protocol::IT {

// Frames of versions above this one are not understood and are dropped.
constexpr uint32_t kLastAcceptedVersion = 3;

class CITBase : public CProtocolBase {
 public:
  // The version decides the layouts of CRpyInfo and CReqMemWrite, both ways.
  CITBase(Port::CPortBase* port, uint32_t version) : CProtocolBase(port, version) {}

  // Accepts versions 0 to 3 and types 0 to 19; anything else is dropped silently.
  void Dispatch(CMsgBuffer& buffer, const Port::CMsgHeader& header) override;
  uint32_t GetNumber() const override { return Port::kITProtocol; }

  virtual void OnReqUpdRefChecksum(const CReqUpdRefChecksum& message) = 0;
  virtual void OnReqChecksum(const CReqChecksum& message) = 0;
  virtual void OnReqMemWrite(const CReqMemWrite& message) = 0;
  virtual void OnReqMemDump(const CReqMemDump& message) = 0;
  virtual void OnReqReset(const CReqReset& message) = 0;
  virtual void OnReqErase(const CReqErase& message) = 0;
  virtual void OnReqXfrEnd(const CReqXfrEnd& message) = 0;
  virtual void OnReqXfrData(const CReqXfrData& message) = 0;
  virtual void OnReqXfrBegin(const CReqXfrBegin& message) = 0;
  virtual void OnQryInfo(const CQryInfo& message) = 0;
  virtual void OnAckUpdRefChecksum(const CAckUpdRefChecksum& message) = 0;
  virtual void OnRpyChecksum(const CRpyChecksum& message) = 0;
  virtual void OnAckMemWrite(const CAckMemWrite& message) = 0;
  virtual void OnAckMemDump(const CAckMemDump& message) = 0;
  virtual void OnAckReset(const CAckReset& message) = 0;
  virtual void OnAckErase(const CAckErase& message) = 0;
  virtual void OnAckXfrEnd(const CAckXfrEnd& message) = 0;
  virtual void OnAckXfrData(const CAckXfrData& message) = 0;
  virtual void OnAckXfrBegin(const CAckXfrBegin& message) = 0;
  virtual void OnRpyInfo(const CRpyInfo& message) = 0;

 protected:
  ~CITBase() = default;
};

}  // namespace Haln::Protocol::IT
