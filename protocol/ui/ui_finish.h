// How the display client reports the instrument's answers to its owner.
#pragma once

#include <cstdint>

#include "protocol/ui/ui_messages.h"

namespace Efra::Protocol::UI {

class IUIFinish {
 public:
  // The instrument has answered CReqBegin; error when its result was not 0.
  virtual void AfterUIBegin(bool error) = 0;
  // The instrument has answered CReqEnd; error when its result was not 0.
  virtual void AfterUIEnd(bool error) = 0;
  // The instrument has answered CQryInfo. On success items is the client's own
  // copy, valid while the client lives; on failure count is 0.
  virtual void OnInfoRecevied(bool error, uint32_t count,
                              const Haln::Protocol::UI::DisplayItem* items) = 0;
  // The client has failed while a request was outstanding (an error report,
  // or no answer in time): the display will not answer any more, so the
  // owner goes on without it.
  virtual void OnUIFailed() = 0;

 protected:
  ~IUIFinish() = default;
};

}  // namespace Efra::Protocol::UI
