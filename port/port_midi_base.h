// SysEx framing for the protocols, independent of any MIDI device: writes the
// seven-byte header and the checksum trailer, and checks and routes received
// frames.
#pragma once

#include "port/msg_header.h"
#include "port/port_base.h"

namespace Haln::Port {

class CPortMIDIBase : public CPortBase {
 public:
  explicit CPortMIDIBase(uint8_t device) : device_(device) {}

  // Checks, in this order: manufacturer (47), device (48), checksum (2),
  // protocol number (4); then dispatches and returns 0. A frame too short to
  // hold a header and a trailer gives 3 and is not read.
  uint32_t Receive(CMsgBuffer& buffer) override;

  uint32_t HeaderSize() const override { return kHeaderSize; }
  uint32_t TrailerSize() const override { return kTrailerSize; }
  uint32_t PortType() const override { return kCodedPortType; }
  uint32_t MaxMessageSize() const override { return 0; }

  void DecodeBegin(CProtocolBase* protocol, CMsgBuffer& buffer, uint32_t type,
                   CMsgHeader* header) override;
  void EncodeBegin(CProtocolBase* protocol, CMsgBuffer& buffer, uint32_t type,
                   bool* coded) override;
  // Consumes the checksum byte and the F7, and returns the latter; the
  // checksum was verified before dispatch.
  uint8_t DecodeEnd(CProtocolBase* protocol, CMsgBuffer& buffer) override;
  void EncodeEnd(CProtocolBase* protocol, CMsgBuffer& buffer) override;

  uint8_t GetDevice() const { return device_; }

 private:
  CMsgHeader header_;
  uint8_t device_;
};

}  // namespace Haln::Port
