// The control protocol: versions, modes, the list of protocols, reboots.
// Every message type is accepted in both directions; a client overrides the
// handlers of the messages it acts on.
#pragma once

#include "port/port_base.h"
#include "protocol/ctrl/ctrl_messages.h"

namespace Haln::Protocol::Ctrl {

class CCtrlBase : public CProtocolBase {
 public:
  explicit CCtrlBase(Port::CPortBase* port) : CProtocolBase(port, Port::kCtrlVersion) {}

  // Accepts version 0 and types 0 to 9; anything else is dropped silently.
  void Dispatch(CMsgBuffer& buffer, const Port::CMsgHeader& header) override;
  uint32_t GetNumber() const override { return Port::kCtrlProtocol; }

  virtual void OnReqSetSerial(const CReqSetSerial& message) = 0;
  virtual void OnQryVersionSpec(const CQryVersionSpec& message) = 0;
  virtual void OnReqBoot(const CReqBoot& message) = 0;
  virtual void OnReqReboot(const CReqReboot& message) = 0;
  virtual void OnQryProtocol(const CQryProtocol& message) = 0;
  virtual void OnQryVersion(const CQryVersion& message) = 0;
  virtual void OnAckSetSerial(const CAckSetSerial& message) = 0;
  virtual void OnRpyVersionSpec(const CRpyVersionSpec& message) = 0;
  virtual void OnRpyProtocol(const CRpyProtocol& message) = 0;
  virtual void OnRpyVersion(const CRpyVersion& message) = 0;

 protected:
  ~CCtrlBase() = default;
};

}  // namespace Haln::Protocol::Ctrl
