/*
 * Routes a received display-protocol frame to its handler by type, once its header version
 * matches.
 */
#include "protocol/ui/ui_base.h"

#include "protocol/msg_dispatch.h"

namespace Haln::Protocol::UI {

namespace {

// An acknowledgement counts as failed unless its result says otherwise.
constexpr uint32_t kUnconfirmed = 1;

}  // namespace

void CUIBase::Dispatch(CMsgBuffer& buffer, const Port::CMsgHeader& header) {
  if (header.version != Port::kUIVersion) return;
  // Both acks are built with result kUnconfirmed before their fields are decoded; the table is
  // static and searched in order.
  static constexpr Port::CHandlerRow<CUIBase> kRows[] = {
      Port::Row<&CUIBase::OnReqBegin>(), Port::Row<&CUIBase::OnAckBegin, kUnconfirmed>(),
      Port::Row<&CUIBase::OnReqEnd>(),   Port::Row<&CUIBase::OnAckEnd, kUnconfirmed>(),
      Port::Row<&CUIBase::OnQryInfo>(),  Port::Row<&CUIBase::OnRpyInfo>(),
      Port::Row<&CUIBase::OnReqText>(),  Port::Row<&CUIBase::OnReqProgress>(),
  };
  Port::DispatchByType(this, buffer, header.type, kRows);
}

}  // namespace Haln::Protocol::UI
