/*
 * Hands each encoded frame to the output, optionally with a data bit flipped so its checksum no
 * longer matches.
 */
#include "sim/sim_port.h"

namespace Drovik::Sim {

int32_t CSimPort::Send(Haln::Port::CProtocolBase*, Haln::Port::CMsgBuffer& buffer) {
  // GetPos counts bits, hence the division by 8.
  std::vector<uint8_t> frame(buffer.GetData(), buffer.GetData() + buffer.GetPos() / 8);
  // A frame too short to carry a checksum is sent intact, and the flag waits for the next frame.
  if (corruptNext_ && frame.size() >= Haln::Port::kMinFrameSize) {
    frame[frame.size() - 2] ^= 0x01;  // still a data byte, no longer the checksum
    corruptNext_ = false;
  }
  output_(std::move(frame));
  return ++sent_;
}

int32_t CSimPort::SendWait(Haln::Port::CProtocolBase* protocol, Haln::Port::CMsgBuffer& buffer) {
  Send(protocol, buffer);
  return 1;
}

}  // namespace Drovik::Sim
