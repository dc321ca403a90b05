#include "protocol/ui/ui_protocol.h"

#include <algorithm>

#include "protocol/timing.h"

namespace Efra::Protocol::UI {

using Haln::Port::CMsgBase;
using namespace Haln::Protocol::UI;

CUIProtocol::CUIProtocol(Haln::Port::CPortBase* port, IUIFinish* owner)
    : CUIBase(port),
      storage_(std::make_unique<uint8_t[]>(kStorageSize)),
      owner_(owner),
      port_(port) {
  SetSendStorage(storage_.get(), kStorageSize);
  port_->Register(this);
}

// Unregistered first, so that no frame reaches a client being taken apart.
CUIProtocol::~CUIProtocol() {
  port_->Unregister(this);
}

uint32_t CUIProtocol::Begin() {
  CReqBegin message(this);
  return Request(message, kWaitBegin);
}

uint32_t CUIProtocol::End() {
  CReqEnd message(this);
  return Request(message, kWaitEnd);
}

uint32_t CUIProtocol::QueryInfo() {
  CQryInfo message(this);
  return Request(message, kWaitInfo);
}

uint32_t CUIProtocol::SendText(const char* text, uint32_t item) {
  if (state_ != kReady) return kNotReady;
  CReqText message(this);
  message.item = item;
  message.SetText(text);
  Transmit(message);
  return kOk;
}

// An item the instrument has not described counts as one row.
uint32_t CUIProtocol::SendProgress(uint32_t percent, uint32_t item) {
  if (state_ != kReady) return kNotReady;
  const bool secondRow = item < kMaxDisplayItems && items_[item].rows > 1;
  CReqProgress message(this);
  message.item = item;
  message.row = secondRow ? 1 : 0;
  message.percent = percent;
  Transmit(message);
  return kOk;
}

uint32_t CUIProtocol::SetText(const char* text) {
  if (state_ != kReady) return kNotReady;
  if (itemCount_ == 0) return kNoItems;
  return SendText(text, 0);
}

uint32_t CUIProtocol::SetProgress(uint32_t percent) {
  if (state_ != kReady) return kNotReady;
  if (itemCount_ == 0) return kNoItems;
  return SendProgress(percent, 0);
}

// The owner is called last in every handler: it may delete this client.
void CUIProtocol::OnAckBegin(const CAckBegin& message) {
  if (!Awaited(kWaitBegin)) return;
  state_ = kReady;
  owner_->AfterUIBegin(message.result != 0);
}

void CUIProtocol::OnAckEnd(const CAckEnd& message) {
  if (!Awaited(kWaitEnd)) return;
  state_ = message.result == 0 ? kReady : kFailed;
  owner_->AfterUIEnd(message.result != 0);
}

// A refusal leaves the client waiting with no time-out running, so that every
// later request is refused too: the owner decides what happens next.
void CUIProtocol::OnRpyInfo(const CRpyInfo& message) {
  if (!Awaited(kWaitInfo)) return;
  if (message.result != 0) {
    owner_->OnInfoRecevied(true, 0, items_);
    return;
  }
  itemCount_ = std::min(message.count, kMaxDisplayItems);
  std::fill(std::begin(items_), std::end(items_), DisplayItem{});
  std::copy(message.items, message.items + itemCount_, items_);
  state_ = kReady;
  owner_->OnInfoRecevied(false, itemCount_, items_);
}

void CUIProtocol::OnError(uint32_t) {
  if (state_ != kReady) Failed();
}

void CUIProtocol::OnTimeout() {
  Failed();
}

bool CUIProtocol::Awaited(State awaiting) {
  if (state_ != awaiting) return false;
  StopTimeout();
  return true;
}

// Told once, on the way into Failed; the owner is called last.
void CUIProtocol::Failed() {
  StopTimeout();
  if (state_ == kFailed) return;
  state_ = kFailed;
  owner_->OnUIFailed();
}

uint32_t CUIProtocol::Request(CMsgBase& message, State awaiting) {
  if (state_ != kReady) return kNotReady;
  Transmit(message);
  state_ = awaiting;
  StartTimeout(Drovik::Timings().transferTimeoutMs);
  return kOk;
}

}  // namespace Efra::Protocol::UI
