// The host's display client: opens and closes the instrument's display, asks
// for its items and writes text and progress into them. One request is
// outstanding at a time, guarded by a time-out; answers go to the owner.
// Errors and time-outs while a request is outstanding fail the client, and
// the owner hears of it, so that a display gone silent holds nothing up.
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/timeout_handler.h"
#include "protocol/ui/ui_base.h"
#include "protocol/ui/ui_finish.h"

namespace Efra::Protocol::UI {

using Haln::Protocol::UI::DisplayItem;

class CUIProtocol : public Haln::Protocol::UI::CUIBase, public Efra::Port::CTimeoutHandler {
 public:
  enum State : uint32_t {
    kReady = 1,
    kWaitInfo = 2,
    kWaitBegin = 3,
    kWaitEnd = 4,
    kFailed = 5,  // terminal
  };
  enum Result : uint32_t {
    kOk = 0,
    kNotReady = 2,  // a request is outstanding, or the client has failed
    kNoItems = 3,   // the instrument has reported no display item
  };

  // Registers on the port; neither the port nor the owner is owned.
  CUIProtocol(Haln::Port::CPortBase* port, IUIFinish* owner);
  ~CUIProtocol() override;

  // Each answered by the owner's matching IUIFinish operation.
  uint32_t Begin();
  uint32_t End();
  uint32_t QueryInfo();
  // Sent without waiting for an answer. The text is cut to 33 characters.
  uint32_t SendText(const char* text, uint32_t item);
  // Uses the item's second row when it has one.
  uint32_t SendProgress(uint32_t percent, uint32_t item);
  // SendText and SendProgress to the first item, once the items are known.
  uint32_t SetText(const char* text);
  uint32_t SetProgress(uint32_t percent);

  uint32_t GetState() const { return state_; }
  uint32_t GetItemCount() const { return itemCount_; }
  const DisplayItem* GetItems() const { return items_; }

  void OnError(uint32_t code) override;
  void OnTimeout() override;

  void OnReqProgress(const Haln::Protocol::UI::CReqProgress&) override {}
  void OnReqText(const Haln::Protocol::UI::CReqText&) override {}
  void OnQryInfo(const Haln::Protocol::UI::CQryInfo&) override {}
  void OnReqEnd(const Haln::Protocol::UI::CReqEnd&) override {}
  void OnReqBegin(const Haln::Protocol::UI::CReqBegin&) override {}
  void OnRpyInfo(const Haln::Protocol::UI::CRpyInfo& message) override;
  void OnAckEnd(const Haln::Protocol::UI::CAckEnd& message) override;
  void OnAckBegin(const Haln::Protocol::UI::CAckBegin& message) override;

 private:
  static constexpr uint32_t kStorageSize = 4096;

  uint32_t Request(Haln::Port::CMsgBase& message, State awaiting);
  // Only the awaited answer ends the wait: any other leaves the time-out
  // running, so that a lost answer is still noticed.
  bool Awaited(State awaiting);
  void Failed();

  std::unique_ptr<uint8_t[]> storage_;
  IUIFinish* owner_;
  Haln::Port::CPortBase* port_;
  State state_ = kReady;
  uint32_t itemCount_ = 0;
  DisplayItem items_[Haln::Protocol::UI::kMaxDisplayItems] = {};
};

}  // namespace Efra::Protocol::UI
