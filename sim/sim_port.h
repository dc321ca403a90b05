// The simulated drum's side of the SysEx framing: frames from the host are
// checked and routed as any port does; replies leave through the drum.
#pragma once

#include <functional>
#include <vector>

#include "port/port_midi_base.h"

namespace Drovik::Sim {

class CSimPort : public Haln::Port::CPortMIDIBase {
 public:
  using Output = std::function<void(std::vector<uint8_t>)>;

  explicit CSimPort(Output output)
      : CPortMIDIBase(Haln::Port::kDrumDevice), output_(std::move(output)) {}

  int32_t Send(Haln::Port::CProtocolBase* protocol, Haln::Port::CMsgBuffer& buffer) override;
  int32_t SendWait(Haln::Port::CProtocolBase* protocol, Haln::Port::CMsgBuffer& buffer) override;
  uint32_t MaxMessageSize() const override { return 1024; }
  const char* ErrorText(uint32_t) const override { return "Unknown MIDI Error"; }

  // The next frame sent goes out with a wrong checksum byte.
  void CorruptNextChecksum() { corruptNext_ = true; }

 private:
  Output output_;
  int32_t sent_ = 0;
  bool corruptNext_ = false;
};

}  // namespace Drovik::Sim
