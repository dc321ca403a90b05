/*
 * Plays the drum's display. Every handler ignores the host unless the drum is in update mode, logs
 * the request under a "UI " name, and may stay silent when a fault setting asks. ReqBegin opens
 * the display and ReqEnd closes it. Text and progress are taken only while it is open and only for
 * item 0, and each change is rendered as one line and handed to the drum's display listener. Reset
 * returns it to the closed, empty state at a restart.
 */
#include "sim/sim_display.h"

#include <algorithm>
#include <cstdio>

#include "sim/sim_instrument.h"
#include "sim/sim_reply.h"

namespace Drovik::Sim {

using namespace Haln::Protocol::UI;

namespace {

// The display's messages are logged apart from the image-transfer protocol's
// messages of the same names.
std::string Named(uint32_t type) {
  return std::string("UI ") + MessageName(type);
}

}  // namespace

CSimDisplay::CSimDisplay(Haln::Port::CPortBase* port, CSimInstrument& drum)
    : CUIBase(port), drum_(drum) {
  port->Register(this);
}

CSimDisplay::~CSimDisplay() {
  GetPort()->Unregister(this);
}

bool CSimDisplay::Listening() const {
  // Outside update mode a request is neither answered nor logged.
  return drum_.Mode() == Haln::Protocol::Ctrl::kModeUpdate;
}

void CSimDisplay::OnQryInfo(const CQryInfo&) {
  if (!Listening()) return;
  drum_.Log().Add(true, Named(kQryInfo));
  if (drum_.Settings().faults.displaySilentInfo) return;
  CRpyInfo reply(this);
  reply.result = 0;
  const auto& items = drum_.Settings().displayItems;
  // The count goes out whole, and the first eight items after it.
  reply.count = static_cast<uint32_t>(items.size());
  // The loop stops at kMaxDisplayItems so reply.items is never overrun, while count still reports
  // every configured item.
  for (uint32_t i = 0; i < std::min(reply.count, kMaxDisplayItems); ++i) {
    reply.items[i] = {items[i].kind, items[i].rows, items[i].columns};
  }
  Reply(drum_, reply, Named(kRpyInfo), Field("count", reply.count));
}

void CSimDisplay::OnReqBegin(const CReqBegin&) {
  if (!Listening()) return;
  drum_.Log().Add(true, Named(kReqBegin));
  if (drum_.Settings().faults.displaySilentBegin) return;
  open_ = true;
  CAckBegin ack(this, 0);
  Reply(drum_, ack, Named(kAckBegin), Field("result", ack.result));
}

void CSimDisplay::OnReqEnd(const CReqEnd&) {
  if (!Listening()) return;
  drum_.Log().Add(true, Named(kReqEnd));
  if (drum_.Settings().faults.displaySilentEnd) return;
  open_ = false;
  CAckEnd ack(this, 0);
  Reply(drum_, ack, Named(kAckEnd), Field("result", ack.result));
}

void CSimDisplay::OnReqText(const CReqText& m) {
  if (!Listening()) return;
  drum_.Log().Add(true, Named(kReqText), std::string("text=") + m.text);
  // Text for another item, or sent before ReqBegin, is logged but never shown.
  if (!open_ || m.item != 0) return;
  text_ = m.text;
  Show();
}

void CSimDisplay::OnReqProgress(const CReqProgress& m) {
  if (!Listening()) return;
  drum_.Log().Add(true, Named(kReqProgress),
                  Field("row", m.row) + " " + Field("percent", m.percent));
  if (!open_ || m.item != 0) return;
  // A percent above 100 is clamped, so 250 shows as 100. A value equal to the last one shows
  // nothing, so the listener sees only changes.
  const int percent = static_cast<int>(std::min<uint32_t>(m.percent, 100));
  if (percent == progress_) return;
  progress_ = percent;
  Show();
}

void CSimDisplay::Reset() {
  open_ = false;
  text_.clear();
  progress_ = -1;
}

std::string CSimDisplay::Rendering() const {
  std::string bar(10, '-');
  // One '#' for each full ten percent: 57 gives five. A progress of -1, when none has been shown
  // yet, counts as 0 and leaves the bar all '-'.
  const int filled = std::max(progress_, 0) / 10;
  std::fill(bar.begin(), bar.begin() + filled, '#');
  char percent[16];
  // The percent is padded to three places, so 5 prints as "  5%".
  std::snprintf(percent, sizeof percent, "%3d%%", std::max(progress_, 0));
  return "[" + text_ + "] [" + bar + "] " + percent;
}

void CSimDisplay::Show() {
  drum_.ShowDisplay(Rendering());
}

}  // namespace Drovik::Sim
