/*
 * Answers the host's image-transfer requests against the instrument's flash model, but only while
 * the drum is in update mode. Each handler logs the request as received, has the flash model do
 * the work and replies with an acknowledgement. CSimInstrument::AckStatus may replace that
 * acknowledgement's status with a configured fault. A data frame is written at the flash's next
 * address and reported to the instrument only after its acknowledgement was sent. A section counts
 * as written only when its end returns kFlashOk.
 */
#include "sim/sim_transfer.h"

#include "sim/sim_instrument.h"
#include "sim/sim_reply.h"

namespace Drovik::Sim {

using namespace Haln::Protocol::IT;

CSimTransfer::CSimTransfer(Haln::Port::CPortBase* port, CSimInstrument& drum)
    : CITBase(port, Haln::Port::kITVersion), drum_(drum) {
  // Registering here pairs with Unregister in the destructor, so the port stops routing to this
  // object before it goes.
  port->Register(this);
}

CSimTransfer::~CSimTransfer() {
  GetPort()->Unregister(this);
}

bool CSimTransfer::Listening() const {
  // Outside update mode every handler returns before logging, so the host gets no reply at all.
  return drum_.Mode() == Haln::Protocol::Ctrl::kModeUpdate;
}

template <class Ack>
void CSimTransfer::Acknowledge(uint16_t status) {
  Ack ack(this);
  // The status passes through the instrument's acknowledgement faults, so the reply and its log
  // entry both carry the faulted status, which may differ from the flash model's result.
  ack.status = drum_.AckStatus(Ack::kType, status);
  Reply(drum_, ack, MessageName(Ack::kType), Field("status", ack.status));
}

void CSimTransfer::OnQryInfo(const CQryInfo&) {
  if (!Listening()) return;
  drum_.Log().Add(true, MessageName(kQryInfo));
  CRpyInfo reply(this);
  CMemoryDescription& flash = reply.descriptions[0];
  flash.count = 1;
  flash.entries[0].info1 = 0x40000;
  flash.entries[0].eraseBlockSize = drum_.Settings().eraseBlockSize;
  Reply(drum_, reply, MessageName(kRpyInfo),
        Field("eraseBlockSize", flash.entries[0].eraseBlockSize));
}

void CSimTransfer::OnReqErase(const CReqErase& m) {
  if (!Listening()) return;
  drum_.Log().Add(
      true, MessageName(kReqErase),
      Field("memory", m.memory) + " " + Field("index", m.index) + " " + Field("block", m.block));
  Acknowledge<CAckErase>(drum_.Flash().Erase(m.memory, m.block));
}

void CSimTransfer::OnReqXfrBegin(const CReqXfrBegin& m) {
  if (!Listening()) return;
  drum_.Log().Add(true, MessageName(kReqXfrBegin),
                  Field("memory", m.memory) + " " + Field("index", m.index) + " " +
                      Field("address", m.address) + " " + Field("size", m.size));
  Acknowledge<CAckXfrBegin>(drum_.Flash().Begin(m.memory, m.address, m.size));
}

void CSimTransfer::OnReqXfrData(const CReqXfrData& m) {
  if (!Listening()) return;
  drum_.Log().Add(true, MessageName(kReqXfrData), Field("length", m.length));
  CFlashModel& flash = drum_.Flash();
  Acknowledge<CAckXfrData>(flash.Write(flash.NextAddress(), m.data, m.length));
  // Called after the acknowledgement went out, so a power cut counted here leaves the host already
  // holding that acknowledgement.
  drum_.DataAcknowledged();
}

void CSimTransfer::OnReqXfrEnd(const CReqXfrEnd& m) {
  if (!Listening()) return;
  drum_.Log().Add(true, MessageName(kReqXfrEnd), Field("checksum", m.checksum));
  const FlashStatus status = drum_.Flash().End(m.checksum);
  // Marked before the acknowledgement is sent and only when End returned kFlashOk. A faulted
  // acknowledgement status can therefore report failure for a section the drum kept.
  if (status == kFlashOk) drum_.SectionWritten();
  Acknowledge<CAckXfrEnd>(status);
}

void CSimTransfer::OnReqReset(const CReqReset&) {
  if (!Listening()) return;
  drum_.Log().Add(true, MessageName(kReqReset));
  // Always acknowledged with kFlashOk; this handler changes neither the mode nor the flash.
  Acknowledge<CAckReset>(kFlashOk);
}

}  // namespace Drovik::Sim
