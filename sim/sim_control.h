// The drum's side of the control protocol: versions, modes, its protocol
// list, reboots.
#pragma once

#include "protocol/ctrl/ctrl_base.h"

namespace Drovik::Sim {

class CSimInstrument;

class CSimControl : public Haln::Protocol::Ctrl::CCtrlBase {
 public:
  CSimControl(Haln::Port::CPortBase* port, CSimInstrument& drum);
  ~CSimControl();

  void OnReqSetSerial(const Haln::Protocol::Ctrl::CReqSetSerial& m) override;
  void OnQryVersionSpec(const Haln::Protocol::Ctrl::CQryVersionSpec& m) override;
  void OnReqBoot(const Haln::Protocol::Ctrl::CReqBoot& m) override;
  void OnReqReboot(const Haln::Protocol::Ctrl::CReqReboot& m) override;
  void OnQryProtocol(const Haln::Protocol::Ctrl::CQryProtocol& m) override;
  void OnQryVersion(const Haln::Protocol::Ctrl::CQryVersion& m) override;
  // Replies from another controller on the cable: not for the drum.
  void OnAckSetSerial(const Haln::Protocol::Ctrl::CAckSetSerial&) override {}
  void OnRpyVersionSpec(const Haln::Protocol::Ctrl::CRpyVersionSpec&) override {}
  void OnRpyProtocol(const Haln::Protocol::Ctrl::CRpyProtocol&) override {}
  void OnRpyVersion(const Haln::Protocol::Ctrl::CRpyVersion&) override {}

 private:
  CSimInstrument& drum_;
};

}  // namespace Drovik::Sim
