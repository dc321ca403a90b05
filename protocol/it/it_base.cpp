#include "protocol/it/it_base.h"

namespace Haln::Protocol::IT {

namespace {

// The message is built before decoding with its presets in place: each
// acknowledgement's constructor sets its type, and the remaining fields, the
// checksum of CRpyChecksum among them, start at 0.
template <class Message, class Handler>
void Handle(CITBase* protocol, CMsgBuffer& buffer, Handler handler) {
  Message message(protocol);
  Port::DecodeAndHandle(buffer, message, [&](const Message& m) { (protocol->*handler)(m); });
}

}  // namespace

void CITBase::Dispatch(CMsgBuffer& buffer, const Port::CMsgHeader& header) {
  if (header.version > kLastAcceptedVersion) return;
  switch (header.type) {
    case kQryInfo: return Handle<CQryInfo>(this, buffer, &CITBase::OnQryInfo);
    case kRpyInfo: return Handle<CRpyInfo>(this, buffer, &CITBase::OnRpyInfo);
    case kReqXfrBegin: return Handle<CReqXfrBegin>(this, buffer, &CITBase::OnReqXfrBegin);
    case kAckXfrBegin: return Handle<CAckXfrBegin>(this, buffer, &CITBase::OnAckXfrBegin);
    case kReqXfrData: return Handle<CReqXfrData>(this, buffer, &CITBase::OnReqXfrData);
    case kAckXfrData: return Handle<CAckXfrData>(this, buffer, &CITBase::OnAckXfrData);
    case kReqXfrEnd: return Handle<CReqXfrEnd>(this, buffer, &CITBase::OnReqXfrEnd);
    case kAckXfrEnd: return Handle<CAckXfrEnd>(this, buffer, &CITBase::OnAckXfrEnd);
    case kReqErase: return Handle<CReqErase>(this, buffer, &CITBase::OnReqErase);
    case kAckErase: return Handle<CAckErase>(this, buffer, &CITBase::OnAckErase);
    case kReqReset: return Handle<CReqReset>(this, buffer, &CITBase::OnReqReset);
    case kAckReset: return Handle<CAckReset>(this, buffer, &CITBase::OnAckReset);
    case kReqChecksum: return Handle<CReqChecksum>(this, buffer, &CITBase::OnReqChecksum);
    case kRpyChecksum: return Handle<CRpyChecksum>(this, buffer, &CITBase::OnRpyChecksum);
    case kReqMemDump: return Handle<CReqMemDump>(this, buffer, &CITBase::OnReqMemDump);
    case kAckMemDump: return Handle<CAckMemDump>(this, buffer, &CITBase::OnAckMemDump);
    case kReqMemWrite: return Handle<CReqMemWrite>(this, buffer, &CITBase::OnReqMemWrite);
    case kAckMemWrite: return Handle<CAckMemWrite>(this, buffer, &CITBase::OnAckMemWrite);
    case kReqUpdRefChecksum:
      return Handle<CReqUpdRefChecksum>(this, buffer, &CITBase::OnReqUpdRefChecksum);
    case kAckUpdRefChecksum:
      return Handle<CAckUpdRefChecksum>(this, buffer, &CITBase::OnAckUpdRefChecksum);
    default: return;
  }
}

}  // namespace Haln::Protocol::IT
