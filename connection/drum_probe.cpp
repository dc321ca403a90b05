#include "connection/drum_probe.h"

#include <algorithm>
#include <set>
#include <utility>

#include "clock/clock.h"
#include "midi/driver/midi_driver.h"
#include "midi/midi_stream.h"
#include "midi/port_names.h"
#include "protocol/ctrl/ctrl_base.h"
#include "update/port.h"

using namespace Haln::Protocol::Ctrl;

// One direction of one device: its stream, the port of the drum's device
// number over it, and the control client that asks for and hears versions.
class CDrumProbe::CProbePort final : public CCtrlBase {
 public:
  CProbePort(std::string name, std::unique_ptr<CPort> port, std::function<void()> replied)
      : CCtrlBase(port.get()),
        name_(std::move(name)),
        port_(std::move(port)),
        replied_(std::move(replied)) {
    port_->Register(this);
  }
  ~CProbePort() { port_->Unregister(this); }

  // The port of that name, opened in one direction only; null when it cannot be.
  static std::unique_ptr<CProbePort> Open(const std::string& name, bool input,
                                          std::function<void()> replied) {
    auto port = std::make_unique<CPort>();
    auto stream = Efra::MIDI::CreateStream({input ? name : "", input ? "" : name}, port.get(), -1);
    if (!stream || !(input ? stream->HasInput() : stream->HasOutput())) return nullptr;
    port->SetStream(std::move(stream));
    return std::make_unique<CProbePort>(name, std::move(port), std::move(replied));
  }

  const std::string& Name() const { return name_; }

  void AskVersion() {
    std::vector<uint8_t> storage(port_->MaxMessageSize());
    Haln::Port::CMsgBuffer buffer(storage.data(), static_cast<uint32_t>(storage.size() * 8));
    CQryVersion(this).Encode(buffer);
    Send(buffer);
  }

  void OnRpyVersion(const CRpyVersion&) override { replied_(); }
  // A loopback hands our own query back; nothing else is a reply.
  void OnReqSetSerial(const CReqSetSerial&) override {}
  void OnQryVersionSpec(const CQryVersionSpec&) override {}
  void OnReqBoot(const CReqBoot&) override {}
  void OnReqReboot(const CReqReboot&) override {}
  void OnQryProtocol(const CQryProtocol&) override {}
  void OnQryVersion(const CQryVersion&) override {}
  void OnAckSetSerial(const CAckSetSerial&) override {}
  void OnRpyVersionSpec(const CRpyVersionSpec&) override {}
  void OnRpyProtocol(const CRpyProtocol&) override {}

 private:
  std::string name_;
  std::unique_ptr<CPort> port_;
  std::function<void()> replied_;
};

namespace {

size_t SharedStart(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// The order in which an input's outputs are tried: its own name, its name
// under other numbers, then the longest shared beginning of a name.
std::vector<size_t> Candidates(const std::string& input, const std::vector<std::string>& outputs) {
  auto rank = [&](size_t output) {
    const std::string& name = outputs[output];
    const int tier = name == input ? 0 : Efra::MIDI::SameButForNumbers(name, input) ? 1 : 2;
    return std::make_pair(tier, -static_cast<long>(SharedStart(name, input)));
  };
  std::vector<size_t> order(outputs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rank(a) < rank(b); });
  return order;
}

}  // namespace

CDrumProbe::CDrumProbe() : timer_(this) {
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); });
}

CDrumProbe::~CDrumProbe() {
  timer_.Stop();
  inputs_.clear();
  outputs_.clear();
}

void CDrumProbe::Start(Done done) {
  done_ = std::move(done);
  Open();
  roundStart_ = Drovik::Clock::Now();
  for (auto& output : outputs_) output->AskVersion();
  state_ = kRound;
  timer_.StartOnce(inputs_.empty() || outputs_.empty() ? 1 : kRoundMs);
}

// A name listed twice opens as its first device, so each name is opened once.
void CDrumProbe::Open() {
  auto& driver = Efra::MIDI::Driver::CurrentDriver();
  std::set<std::string> seen;
  for (const std::string& name : driver.InputNames()) {
    if (!seen.insert(name).second) continue;
    const size_t index = inputs_.size();
    auto port = CProbePort::Open(name, true, [this, index] { OnReply(index); });
    if (port) inputs_.push_back(std::move(port));
  }
  seen.clear();
  for (const std::string& name : driver.OutputNames()) {
    if (!seen.insert(name).second) continue;
    auto port = CProbePort::Open(name, false, [] {});
    if (port) outputs_.push_back(std::move(port));
  }
}

// Called while the port dispatches, so the ports stay open until the timer.
void CDrumProbe::OnReply(size_t input) {
  if (state_ == kRound) {
    for (const Answering& answering : answered_) {
      if (answering.input == input) return;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        Drovik::Clock::Now() - roundStart_);
    answered_.push_back({input, std::max(kConfirmMs, 2 * static_cast<int>(took.count()))});
    if (answered_.size() == 1) timer_.StartOnce(kSettleMs);
    return;
  }
  if (input_ >= answered_.size() || input != answered_[input_].input) return;
  if (state_ == kQuiet) {
    timer_.StartOnce(answered_[input_].windowMs);
  } else if (state_ == kAsked) {
    state_ = kAnswered;
    timer_.StartOnce(1);
  }
}

void CDrumProbe::OnTimer() {
  switch (state_) {
    case kRound: input_ = 0; return Confirm();
    case kQuiet: return Ask();
    case kAsked: return NextCandidate();
    case kAnswered:
      if (++answers_ < 2) return Quiet();
      found_.push_back(
          {inputs_[answered_[input_].input]->Name(), outputs_[candidates_[next_]]->Name()});
      ++input_;
      return Confirm();
    case kIdle:
    case kDone: return;
  }
}

// Starts on the answering input at input_, or ends when none is left.
void CDrumProbe::Confirm() {
  if (input_ == answered_.size()) return Finish();
  std::vector<std::string> names;
  for (const auto& output : outputs_) names.push_back(output->Name());
  candidates_ = Candidates(inputs_[answered_[input_].input]->Name(), names);
  next_ = 0;
  answers_ = 0;
  Quiet();
}

void CDrumProbe::Quiet() {
  state_ = kQuiet;
  timer_.StartOnce(answered_[input_].windowMs);
}

void CDrumProbe::Ask() {
  state_ = kAsked;
  outputs_[candidates_[next_]]->AskVersion();
  timer_.StartOnce(answered_[input_].windowMs);
}

void CDrumProbe::NextCandidate() {
  answers_ = 0;
  if (++next_ == candidates_.size()) {
    ++input_;
    return Confirm();
  }
  Quiet();
}

// Done may delete the probe, so it is called from an event of its own.
void CDrumProbe::Finish() {
  state_ = kDone;
  timer_.Stop();
  inputs_.clear();
  outputs_.clear();
  CallAfter([this] {
    Done done = std::move(done_);
    const std::vector<DrumPorts> found = std::move(found_);
    done(found);
  });
}
