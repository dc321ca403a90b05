// The display protocol: the host opens the instrument's display, learns its
// items, writes text and progress into them and gives the display back. Every
// message type is accepted in both directions; a client overrides the
// handlers of the messages it acts on.
#pragma once

#include "port/port_base.h"
#include "protocol/ui/ui_messages.h"

namespace Haln::Protocol::UI {

class CUIBase : public CProtocolBase {
 public:
  explicit CUIBase(Port::CPortBase* port) : CProtocolBase(port, Port::kUIVersion) {}

  // Accepts version 1 and types 0 to 7; anything else is dropped silently.
  void Dispatch(CMsgBuffer& buffer, const Port::CMsgHeader& header) override;
  uint32_t GetNumber() const override { return Port::kUIProtocol; }

  virtual void OnReqProgress(const CReqProgress& message) = 0;
  virtual void OnReqText(const CReqText& message) = 0;
  virtual void OnQryInfo(const CQryInfo& message) = 0;
  virtual void OnReqEnd(const CReqEnd& message) = 0;
  virtual void OnReqBegin(const CReqBegin& message) = 0;
  virtual void OnRpyInfo(const CRpyInfo& message) = 0;
  virtual void OnAckEnd(const CAckEnd& message) = 0;
  virtual void OnAckBegin(const CAckBegin& message) = 0;

 protected:
  ~CUIBase() = default;
};

}  // namespace Haln::Protocol::UI
