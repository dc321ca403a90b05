/*
 * Routes a received image-transfer frame to its handler: Dispatch drops any frame whose header
 * version is above 3, then passes the buffer and the header's type to DispatchByType with a fixed
 * table of handler rows.
 */
#include "protocol/it/it_base.h"

#include "protocol/msg_dispatch.h"

namespace Haln::Protocol::IT {

void CITBase::Dispatch(CMsgBuffer& buffer, const Port::CMsgHeader& header) {
  if (header.version > kLastAcceptedVersion) return;
  // Built once as a static table; the rows follow ITType order, from kQryInfo at 0 to
  // kAckUpdRefChecksum at 19.
  static constexpr Port::CHandlerRow<CITBase> kRows[] = {
      Port::Row<&CITBase::OnQryInfo>(),           Port::Row<&CITBase::OnRpyInfo>(),
      Port::Row<&CITBase::OnReqXfrBegin>(),       Port::Row<&CITBase::OnAckXfrBegin>(),
      Port::Row<&CITBase::OnReqXfrData>(),        Port::Row<&CITBase::OnAckXfrData>(),
      Port::Row<&CITBase::OnReqXfrEnd>(),         Port::Row<&CITBase::OnAckXfrEnd>(),
      Port::Row<&CITBase::OnReqErase>(),          Port::Row<&CITBase::OnAckErase>(),
      Port::Row<&CITBase::OnReqReset>(),          Port::Row<&CITBase::OnAckReset>(),
      Port::Row<&CITBase::OnReqChecksum>(),       Port::Row<&CITBase::OnRpyChecksum>(),
      Port::Row<&CITBase::OnReqMemDump>(),        Port::Row<&CITBase::OnAckMemDump>(),
      Port::Row<&CITBase::OnReqMemWrite>(),       Port::Row<&CITBase::OnAckMemWrite>(),
      Port::Row<&CITBase::OnReqUpdRefChecksum>(), Port::Row<&CITBase::OnAckUpdRefChecksum>(),
  };
  Port::DispatchByType(this, buffer, header.type, kRows);
}

}  // namespace Haln::Protocol::IT
