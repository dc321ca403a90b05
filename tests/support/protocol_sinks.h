// The three protocols with handlers that read every field they are given, for
// fuzzing and benchmarks: a decoder that produced garbage, or a run pointing
// past its frame, shows up under the sanitizers when a field is read.
#pragma once

#include "port/port_midi.h"
#include "protocol/ctrl/ctrl_base.h"
#include "protocol/it/it_base.h"
#include "protocol/ui/ui_base.h"

namespace Drovik::Test {

using namespace Haln::Protocol;

// Every handler adds what it reads into this, so that nothing is optimised away.
uint32_t SinkTotal();

class CCtrlSink : public Ctrl::CCtrlBase {
 public:
  explicit CCtrlSink(Haln::Port::CPortBase* port) : CCtrlBase(port) {}
  void OnReqSetSerial(const Ctrl::CReqSetSerial& m) override;
  void OnQryVersionSpec(const Ctrl::CQryVersionSpec& m) override;
  void OnReqBoot(const Ctrl::CReqBoot& m) override;
  void OnReqReboot(const Ctrl::CReqReboot& m) override;
  void OnQryProtocol(const Ctrl::CQryProtocol& m) override;
  void OnQryVersion(const Ctrl::CQryVersion& m) override;
  void OnAckSetSerial(const Ctrl::CAckSetSerial& m) override;
  void OnRpyVersionSpec(const Ctrl::CRpyVersionSpec& m) override;
  void OnRpyProtocol(const Ctrl::CRpyProtocol& m) override;
  void OnRpyVersion(const Ctrl::CRpyVersion& m) override;
};

class CITSink : public IT::CITBase {
 public:
  explicit CITSink(Haln::Port::CPortBase* port) : CITBase(port, Haln::Port::kITVersion) {}
  void OnReqUpdRefChecksum(const IT::CReqUpdRefChecksum& m) override;
  void OnReqChecksum(const IT::CReqChecksum& m) override;
  void OnReqMemWrite(const IT::CReqMemWrite& m) override;
  void OnReqMemDump(const IT::CReqMemDump& m) override;
  void OnReqReset(const IT::CReqReset& m) override;
  void OnReqErase(const IT::CReqErase& m) override;
  void OnReqXfrEnd(const IT::CReqXfrEnd& m) override;
  void OnReqXfrData(const IT::CReqXfrData& m) override;
  void OnReqXfrBegin(const IT::CReqXfrBegin& m) override;
  void OnQryInfo(const IT::CQryInfo& m) override;
  void OnAckUpdRefChecksum(const IT::CAckUpdRefChecksum& m) override;
  void OnRpyChecksum(const IT::CRpyChecksum& m) override;
  void OnAckMemWrite(const IT::CAckMemWrite& m) override;
  void OnAckMemDump(const IT::CAckMemDump& m) override;
  void OnAckReset(const IT::CAckReset& m) override;
  void OnAckErase(const IT::CAckErase& m) override;
  void OnAckXfrEnd(const IT::CAckXfrEnd& m) override;
  void OnAckXfrData(const IT::CAckXfrData& m) override;
  void OnAckXfrBegin(const IT::CAckXfrBegin& m) override;
  void OnRpyInfo(const IT::CRpyInfo& m) override;
};

class CUISink : public UI::CUIBase {
 public:
  explicit CUISink(Haln::Port::CPortBase* port) : CUIBase(port) {}
  void OnReqProgress(const UI::CReqProgress& m) override;
  void OnReqText(const UI::CReqText& m) override;
  void OnQryInfo(const UI::CQryInfo& m) override;
  void OnReqEnd(const UI::CReqEnd& m) override;
  void OnReqBegin(const UI::CReqBegin& m) override;
  void OnRpyInfo(const UI::CRpyInfo& m) override;
  void OnAckEnd(const UI::CAckEnd& m) override;
  void OnAckBegin(const UI::CAckBegin& m) override;
};

// A port of device 0x1A with the three sinks registered.
class CSinkPort {
 public:
  CSinkPort();
  ~CSinkPort();
  Efra::Port::CPortMIDI& Port() { return port_; }
  CCtrlSink& Ctrl() { return ctrl_; }
  CITSink& IT() { return it_; }
  CUISink& UI() { return ui_; }

 private:
  Efra::Port::CPortMIDI port_{0x1A};
  CCtrlSink ctrl_{&port_};
  CITSink it_{&port_};
  CUISink ui_{&port_};
};

}  // namespace Drovik::Test
