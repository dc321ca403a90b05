/*
 * Answers control-protocol requests for the simulated drum. Each handler first logs the request in
 * the drum's conversation, then either acts on the drum or builds a reply and sends it through
 * Reply with the fields to log. Registering with the port in the constructor and unregistering in
 * the destructor tie dispatch to this object's lifetime. Versions, mode and the protocol list come
 * from the drum's current state and its fault settings.
 */
#include "sim/sim_control.h"

#include "port/wire.h"
#include "sim/sim_instrument.h"
#include "sim/sim_reply.h"

namespace Drovik::Sim {

using namespace Haln::Protocol::Ctrl;

CSimControl::CSimControl(Haln::Port::CPortBase* port, CSimInstrument& drum)
    : CCtrlBase(port), drum_(drum) {
  port->Register(this);
}

CSimControl::~CSimControl() {
  GetPort()->Unregister(this);
}

void CSimControl::OnReqSetSerial(const CReqSetSerial& m) {
  // The serial is only acknowledged and is not stored.
  drum_.Log().Add(true, MessageName(kReqSetSerial), Field("serial", m.serial));
  CAckSetSerial ack(this);
  Reply(drum_, ack, MessageName(kAckSetSerial), Field("status", ack.status));
}

void CSimControl::OnQryVersionSpec(const CQryVersionSpec& m) {
  drum_.Log().Add(true, MessageName(kQryVersionSpec), Field("component", m.component));
  const CSimSettings& settings = drum_.Settings();
  // With versionsUnknown every component keeps status 3. Without it, any component other than
  // firmware or boot loader also keeps status 3.
  CRpyVersionSpec reply(this);  // status 3 unless the component is known
  if (settings.faults.versionsUnknown) {
    // as constructed: status 3
  } else if (m.component == kComponentFirmware) {
    reply.status = 0;
    // These are the OS values that a normal-mode restart takes from the image header once the
    // flash holds it.
    reply.version = drum_.OsVersion();
    reply.build = drum_.OsBuild();
  } else if (m.component == kComponentBootLoader) {
    reply.status = 0;
    reply.version = settings.bootVersion;
    reply.build = settings.bootBuild;
  }
  Reply(drum_, reply, MessageName(kRpyVersionSpec),
        Field("status", reply.status) + " " + Field("version", reply.version) + " " +
            Field("build", reply.build));
}

void CSimControl::OnReqBoot(const CReqBoot& m) {
  // Only logged: this request gets no reply and changes nothing.
  drum_.Log().Add(true, MessageName(kReqBoot), Field("value", m.value));
}

void CSimControl::OnReqReboot(const CReqReboot& m) {
  drum_.Log().Add(true, MessageName(kReqReboot), Field("mode", m.mode));
  // The drum sends no reply here and ignores everything until its restart finishes.
  drum_.Reboot(m.mode);
}

void CSimControl::OnQryProtocol(const CQryProtocol&) {
  drum_.Log().Add(true, MessageName(kQryProtocol));
  CRpyProtocol reply(this);
  // Only in update mode are the transfer protocol (unless noTransferProtocol is set) and the
  // display protocol, at the configured version, listed. The control protocol is listed in every
  // mode.
  if (drum_.Mode() == kModeUpdate) {
    if (!drum_.Settings().faults.noTransferProtocol) {
      reply.SetProtocol(Haln::Port::kITProtocol, Haln::Port::kITVersion);
    }
    reply.SetProtocol(Haln::Port::kUIProtocol, drum_.Settings().faults.displayVersion);
  }
  reply.SetProtocol(Haln::Port::kCtrlProtocol, Haln::Port::kCtrlVersion);
  std::string listed;
  // Logs each present slot as its number, "v" and its version, space-separated and in slot order.
  for (uint32_t number = 0; number < Haln::Port::kProtocolSlots; ++number) {
    if (!reply.HasProtocol(number)) continue;
    if (!listed.empty()) listed += " ";
    listed += std::to_string(number) + "v" + std::to_string(reply.GetVersion(number));
  }
  Reply(drum_, reply, MessageName(kRpyProtocol), listed);
}

void CSimControl::OnQryVersion(const CQryVersion&) {
  drum_.Log().Add(true, MessageName(kQryVersion));
  CRpyVersion reply(this);
  // These are the reported values: in update mode they are the boot loader's, and after an update
  // the fault settings may override them.
  reply.mode = drum_.ReportedMode();
  reply.version = drum_.ReportedVersion();
  reply.build = drum_.ReportedBuild();
  Reply(drum_, reply, MessageName(kRpyVersion),
        Field("mode", reply.mode) + " " + Field("version", reply.version) + " " +
            Field("build", reply.build));
}

}  // namespace Drovik::Sim
