/*
 * Keeps one protocol pointer per protocol number and turns port result codes into text.
 */
#include "port/port_base.h"

#include "port/port_errors.h"

namespace Haln::Port {

CPortBase::CPortBase() {
  // Every slot starts on the shared dummy, so an unclaimed number still reaches a Dispatch that
  // does nothing.
  slots_.fill(&CProtocolDummy::Instance());
}

int32_t CPortBase::Register(CProtocolBase* protocol) {
  const uint32_t number = protocol->GetNumber();
  if (number >= kProtocolSlots) return -1;
  slots_[number] = protocol;
  return static_cast<int32_t>(number);
}

void CPortBase::Unregister(CProtocolBase* protocol) {
  const uint32_t number = protocol->GetNumber();
  // The slot is emptied even when a different protocol with the same number registered later.
  if (number < kProtocolSlots) slots_[number] = &CProtocolDummy::Instance();
}

const char* CPortBase::GetErrorText(uint32_t code) const {
  switch (code) {
    case kPortFailure: return "Port failure";
    case kMessageCrcError: return "Message CRC error";
    case kBufferSizeError: return "Buffer size error";
    case kUnknownProtocol: return "Unknown protocol";
    case kUnregisteredProtocol: return "Unregistered protocol";
    case kSendFailed: return "Send failed";
    case kUnknownMessage: return "Unknown message";
    // Codes not named here, such as the MIDI codes 46 to 48, are worded by the concrete port.
    default: return ErrorText(code);
  }
}

bool CPortBase::IsRegistered(const void* protocol) const {
  for (const CProtocolBase* slot : slots_) {
    if (slot == protocol) return true;
  }
  return false;
}

}  // namespace Haln::Port
