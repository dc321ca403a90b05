// The abstract port: a registry of 16 protocols by number, and the framing
// steps that a concrete port provides.
#pragma once

#include <array>
#include <cstdint>

#include "port/msg_buffer.h"
#include "port/msg_header.h"
#include "port/protocol_base.h"
#include "port/wire.h"

namespace Haln::Port {

class CPortBase {
 public:
  CPortBase();
  virtual ~CPortBase() = default;
  CPortBase(const CPortBase&) = delete;
  CPortBase& operator=(const CPortBase&) = delete;

  // Puts the protocol in the slot of its number, replacing whatever was there,
  // and returns the number; -1, and nothing stored, for a number above 15.
  virtual int32_t Register(CProtocolBase* protocol);
  // Empties the slot of the protocol's number, whoever holds it.
  virtual void Unregister(CProtocolBase* protocol);
  // Checks a received frame and dispatches it; returns a PortError.
  virtual uint32_t Receive(CMsgBuffer& buffer) = 0;
  virtual int32_t SendWait(CProtocolBase* protocol, CMsgBuffer& buffer) = 0;
  // The sequence number of the queued send, or -1 when nothing was sent.
  virtual int32_t Send(CProtocolBase* protocol, CMsgBuffer& buffer) = 0;
  virtual uint32_t HeaderSize() const = 0;
  virtual uint32_t TrailerSize() const = 0;
  virtual uint32_t PortType() const = 0;
  virtual uint32_t MaxMessageSize() const = 0;
  virtual const char* ErrorText(uint32_t code) const = 0;
  virtual void DecodeBegin(CProtocolBase* protocol, CMsgBuffer& buffer, uint32_t type,
                           CMsgHeader* header) = 0;
  virtual void EncodeBegin(CProtocolBase* protocol, CMsgBuffer& buffer, uint32_t type,
                           bool* coded) = 0;
  virtual uint8_t DecodeEnd(CProtocolBase* protocol, CMsgBuffer& buffer) = 0;
  virtual void EncodeEnd(CProtocolBase* protocol, CMsgBuffer& buffer) = 0;

  const char* GetErrorText(uint32_t code) const;
  bool IsRegistered(const void* protocol) const;

 protected:
  CProtocolBase* Slot(uint32_t number) const { return slots_[number]; }

 private:
  std::array<CProtocolBase*, kProtocolSlots> slots_;
};

}  // namespace Haln::Port
