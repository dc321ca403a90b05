#include "protocol/ctrl/ctrl_base.h"

namespace Haln::Protocol::Ctrl {

namespace {

template <class Message, class Handler>
void Handle(CCtrlBase* protocol, CMsgBuffer& buffer, Handler handler) {
  Message message(protocol);
  Port::DecodeAndHandle(buffer, message, [&](const Message& m) { (protocol->*handler)(m); });
}

}  // namespace

void CCtrlBase::Dispatch(CMsgBuffer& buffer, const Port::CMsgHeader& header) {
  if (header.version != Port::kCtrlVersion) return;
  switch (header.type) {
    case kQryVersion: return Handle<CQryVersion>(this, buffer, &CCtrlBase::OnQryVersion);
    case kRpyVersion: return Handle<CRpyVersion>(this, buffer, &CCtrlBase::OnRpyVersion);
    case kQryProtocol: return Handle<CQryProtocol>(this, buffer, &CCtrlBase::OnQryProtocol);
    case kRpyProtocol: return Handle<CRpyProtocol>(this, buffer, &CCtrlBase::OnRpyProtocol);
    case kReqReboot: return Handle<CReqReboot>(this, buffer, &CCtrlBase::OnReqReboot);
    case kReqBoot: return Handle<CReqBoot>(this, buffer, &CCtrlBase::OnReqBoot);
    case kQryVersionSpec:
      return Handle<CQryVersionSpec>(this, buffer, &CCtrlBase::OnQryVersionSpec);
    case kRpyVersionSpec:
      return Handle<CRpyVersionSpec>(this, buffer, &CCtrlBase::OnRpyVersionSpec);
    case kReqSetSerial: return Handle<CReqSetSerial>(this, buffer, &CCtrlBase::OnReqSetSerial);
    case kAckSetSerial: return Handle<CAckSetSerial>(this, buffer, &CCtrlBase::OnAckSetSerial);
    default: return;
  }
}

}  // namespace Haln::Protocol::Ctrl
