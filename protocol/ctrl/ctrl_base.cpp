/*
 * Routes a received control frame to the handler for its message type.
 */
#include "protocol/ctrl/ctrl_base.h"

#include "protocol/msg_dispatch.h"

namespace Haln::Protocol::Ctrl {

void CCtrlBase::Dispatch(CMsgBuffer& buffer, const Port::CMsgHeader& header) {
  // A frame of any other version is dropped before its payload is read.
  if (header.version != Port::kCtrlVersion) return;
  // Because the table is static constexpr, it is built at compile time rather than on each frame.
  static constexpr Port::CHandlerRow<CCtrlBase> kRows[] = {
      Port::Row<&CCtrlBase::OnQryVersion>(),     Port::Row<&CCtrlBase::OnRpyVersion>(),
      Port::Row<&CCtrlBase::OnQryProtocol>(),    Port::Row<&CCtrlBase::OnRpyProtocol>(),
      Port::Row<&CCtrlBase::OnReqReboot>(),      Port::Row<&CCtrlBase::OnReqBoot>(),
      Port::Row<&CCtrlBase::OnQryVersionSpec>(), Port::Row<&CCtrlBase::OnRpyVersionSpec>(),
      Port::Row<&CCtrlBase::OnReqSetSerial>(),   Port::Row<&CCtrlBase::OnAckSetSerial>(),
  };
  Port::DispatchByType(this, buffer, header.type, kRows);
}

}  // namespace Haln::Protocol::Ctrl
