/*
 * Forwards each operation to the protocol's port, with the protocol itself as the first argument.
 */
#include "port/protocol_base.h"

#include "port/port_base.h"

namespace Haln::Port {

int32_t CProtocolBase::Send(CMsgBuffer& buffer) {
  return port_->Send(this, buffer);
}

void CProtocolBase::EncodeBegin(CMsgBuffer& buffer, uint32_t type, bool* coded) {
  port_->EncodeBegin(this, buffer, type, coded);
}

void CProtocolBase::EncodeEnd(CMsgBuffer& buffer) {
  port_->EncodeEnd(this, buffer);
}

void CProtocolBase::DecodeBegin(CMsgBuffer& buffer, uint32_t type, CMsgHeader* header) {
  port_->DecodeBegin(this, buffer, type, header);
}

uint8_t CProtocolBase::DecodeEnd(CMsgBuffer& buffer) {
  return port_->DecodeEnd(this, buffer);
}

const char* CProtocolBase::GetErrorText(uint32_t code) const {
  return port_->GetErrorText(code);
}

CProtocolDummy& CProtocolDummy::Instance() {
  // A function-local static built on first use; it has a null port, so the forwarding calls above
  // need a protocol that was built with a port.
  static CProtocolDummy dummy;
  return dummy;
}

}  // namespace Haln::Port
