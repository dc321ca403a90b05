// The drum's side of the display protocol: its items, and what texts and
// progress values the host puts on them.
#pragma once

#include <string>
#include <vector>

#include "protocol/ui/ui_base.h"

namespace Drovik::Sim {

class CSimInstrument;

class CSimDisplay : public Haln::Protocol::UI::CUIBase {
 public:
  CSimDisplay(Haln::Port::CPortBase* port, CSimInstrument& drum);
  ~CSimDisplay();

  void OnQryInfo(const Haln::Protocol::UI::CQryInfo& m) override;
  void OnReqBegin(const Haln::Protocol::UI::CReqBegin& m) override;
  void OnReqEnd(const Haln::Protocol::UI::CReqEnd& m) override;
  void OnReqText(const Haln::Protocol::UI::CReqText& m) override;
  void OnReqProgress(const Haln::Protocol::UI::CReqProgress& m) override;
  // Replies from another display on the cable: not for this one.
  void OnRpyInfo(const Haln::Protocol::UI::CRpyInfo&) override {}
  void OnAckEnd(const Haln::Protocol::UI::CAckEnd&) override {}
  void OnAckBegin(const Haln::Protocol::UI::CAckBegin&) override {}

  // Forgets the host's texts, as a restart does.
  void Reset();
  // "[Erasing...      ] [#####-----]  50%": the first row of item 0, and the bar.
  std::string Rendering() const;

 private:
  bool Listening() const;
  void Show();

  CSimInstrument& drum_;
  bool open_ = false;
  std::string text_;
  int progress_ = -1;  // none shown yet
};

}  // namespace Drovik::Sim
