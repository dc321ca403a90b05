// The base of every protocol a port serves, and the placeholder that fills the
// port's empty slots.
#pragma once

#include <cstdint>

#include "port/msg_buffer.h"
#include "port/msg_header.h"

namespace Haln::Port {

class CPortBase;

class CProtocolBase {
 public:
  CProtocolBase(CPortBase* port, uint32_t version) : version_(version), port_(port) {}
  CProtocolBase(const CProtocolBase&) = delete;
  CProtocolBase& operator=(const CProtocolBase&) = delete;

  // Whether the port tells OnSent: a report costs a post to the loop and
  // keeps the send off the wire's fast path, so a protocol asks only if it
  // uses it.
  virtual bool AsksForSent() const { return false; }
  // A send of this protocol has left the output.
  virtual void OnSent(int32_t) {}
  // A frame with this protocol's number has passed the port's checks.
  virtual void Dispatch(CMsgBuffer& buffer, const CMsgHeader& header) = 0;
  virtual void OnConnect() {}
  virtual void OnDisconnect() {}
  virtual void OnError(uint32_t) {}
  virtual uint32_t GetNumber() const = 0;

  uint32_t GetVersion() const { return version_; }
  CPortBase* GetPort() const { return port_; }

  // The port's operations, with this protocol as the first argument.
  int32_t Send(CMsgBuffer& buffer);
  // Encodes the message into the send storage and sends it: every message a
  // protocol sends goes out this way. The storage is its owner's, and must
  // hold the port's largest frame.
  template <class Message>
  int32_t Transmit(Message&& message) {
    CMsgBuffer buffer(sendStorage_, sendSize_ * 8);
    message.Encode(buffer);
    return Send(buffer);
  }
  void SetSendStorage(uint8_t* storage, uint32_t size) {
    sendStorage_ = storage;
    sendSize_ = size;
  }
  void EncodeBegin(CMsgBuffer& buffer, uint32_t type, bool* coded);
  void EncodeEnd(CMsgBuffer& buffer);
  void DecodeBegin(CMsgBuffer& buffer, uint32_t type, CMsgHeader* header);
  uint8_t DecodeEnd(CMsgBuffer& buffer);
  const char* GetErrorText(uint32_t code) const;

 protected:
  // Protocols are deleted through their owner's own base, never through this one.
  ~CProtocolBase() = default;

 private:
  uint32_t version_;
  CPortBase* port_;
  uint8_t* sendStorage_ = nullptr;
  uint32_t sendSize_ = 0;
};

// Sits in every empty registry slot, so that dispatch needs no test.
class CProtocolDummy final : public CProtocolBase {
 public:
  static CProtocolDummy& Instance();

  void Dispatch(CMsgBuffer&, const CMsgHeader&) override {}
  uint32_t GetNumber() const override { return 0; }

 private:
  CProtocolDummy() : CProtocolBase(nullptr, 0) {}
};

}  // namespace Haln::Port
