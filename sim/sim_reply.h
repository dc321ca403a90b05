// Encodes a reply of the drum, notes it in the conversation and sends it.
#pragma once

#include <string>

#include "port/msg_buffer.h"
#include "sim/sim_instrument.h"

namespace Drovik::Sim {

template <class Message>
void Reply(CSimInstrument& drum, Message& message, const std::string& name,
           std::string fields = {}) {
  uint8_t storage[1024] = {};
  Haln::Port::CMsgBuffer buffer(storage, sizeof storage * 8);
  message.Encode(buffer);
  drum.Log().Add(false, name, std::move(fields));
  message.GetProtocol()->Send(buffer);
}

inline std::string Field(const char* name, uint32_t value) {
  return std::string(name) + "=" + std::to_string(value);
}

}  // namespace Drovik::Sim
