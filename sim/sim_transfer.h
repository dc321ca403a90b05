// The drum's side of the image-transfer protocol: its memory description,
// erasing, and sections written into the flash model.
#pragma once

#include "protocol/it/it_base.h"

namespace Drovik::Sim {

class CSimInstrument;

class CSimTransfer : public Haln::Protocol::IT::CITBase {
 public:
  CSimTransfer(Haln::Port::CPortBase* port, CSimInstrument& drum);
  ~CSimTransfer();

  void OnQryInfo(const Haln::Protocol::IT::CQryInfo& m) override;
  void OnReqErase(const Haln::Protocol::IT::CReqErase& m) override;
  void OnReqXfrBegin(const Haln::Protocol::IT::CReqXfrBegin& m) override;
  void OnReqXfrData(const Haln::Protocol::IT::CReqXfrData& m) override;
  void OnReqXfrEnd(const Haln::Protocol::IT::CReqXfrEnd& m) override;
  void OnReqReset(const Haln::Protocol::IT::CReqReset& m) override;
  // The host never asks for these; the drum lets them pass unanswered.
  void OnReqUpdRefChecksum(const Haln::Protocol::IT::CReqUpdRefChecksum&) override {}
  void OnReqChecksum(const Haln::Protocol::IT::CReqChecksum&) override {}
  void OnReqMemWrite(const Haln::Protocol::IT::CReqMemWrite&) override {}
  void OnReqMemDump(const Haln::Protocol::IT::CReqMemDump&) override {}
  // Replies from another drum on the cable: not for this one.
  void OnAckUpdRefChecksum(const Haln::Protocol::IT::CAckUpdRefChecksum&) override {}
  void OnRpyChecksum(const Haln::Protocol::IT::CRpyChecksum&) override {}
  void OnAckMemWrite(const Haln::Protocol::IT::CAckMemWrite&) override {}
  void OnAckMemDump(const Haln::Protocol::IT::CAckMemDump&) override {}
  void OnAckReset(const Haln::Protocol::IT::CAckReset&) override {}
  void OnAckErase(const Haln::Protocol::IT::CAckErase&) override {}
  void OnAckXfrEnd(const Haln::Protocol::IT::CAckXfrEnd&) override {}
  void OnAckXfrData(const Haln::Protocol::IT::CAckXfrData&) override {}
  void OnAckXfrBegin(const Haln::Protocol::IT::CAckXfrBegin&) override {}
  void OnRpyInfo(const Haln::Protocol::IT::CRpyInfo&) override {}

 private:
  // Only the boot loader, in update mode, speaks this protocol.
  bool Listening() const;
  // Replies with the acknowledgement, logged under its name.
  template <class Ack>
  void Acknowledge(uint16_t status);

  CSimInstrument& drum_;
};

}  // namespace Drovik::Sim
