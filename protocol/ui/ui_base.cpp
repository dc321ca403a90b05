#include "protocol/ui/ui_base.h"

#include <utility>

namespace Haln::Protocol::UI {

namespace {

// Presets are constructor arguments of the message, applied before decoding.
template <class Message, class Handler, class... Presets>
void Handle(CUIBase* protocol, CMsgBuffer& buffer, Handler handler, Presets&&... presets) {
  Message message(protocol, std::forward<Presets>(presets)...);
  Port::DecodeAndHandle(buffer, message, [&](const Message& m) { (protocol->*handler)(m); });
}

// An acknowledgement counts as failed unless its result says otherwise.
constexpr uint32_t kUnconfirmed = 1;

}  // namespace

void CUIBase::Dispatch(CMsgBuffer& buffer, const Port::CMsgHeader& header) {
  if (header.version != Port::kUIVersion) return;
  switch (header.type) {
    case kReqBegin: return Handle<CReqBegin>(this, buffer, &CUIBase::OnReqBegin);
    case kAckBegin: return Handle<CAckBegin>(this, buffer, &CUIBase::OnAckBegin, kUnconfirmed);
    case kReqEnd: return Handle<CReqEnd>(this, buffer, &CUIBase::OnReqEnd);
    case kAckEnd: return Handle<CAckEnd>(this, buffer, &CUIBase::OnAckEnd, kUnconfirmed);
    case kQryInfo: return Handle<CQryInfo>(this, buffer, &CUIBase::OnQryInfo);
    case kRpyInfo: return Handle<CRpyInfo>(this, buffer, &CUIBase::OnRpyInfo);
    case kReqText: return Handle<CReqText>(this, buffer, &CUIBase::OnReqText);
    case kReqProgress: return Handle<CReqProgress>(this, buffer, &CUIBase::OnReqProgress);
    default: return;
  }
}

}  // namespace Haln::Protocol::UI
