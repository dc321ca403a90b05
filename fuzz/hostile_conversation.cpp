#include "fuzz/hostile_conversation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include "clock/virtual_clock.h"
#include "connection/drum_connection.h"
#include "midi/driver/message_interceptor.h"
#include "midi/driver/virtual_driver.h"
#include "port/crc16.h"
#include "port/wire.h"
#include "protocol/ctrl/ctrl_messages.h"
#include "sim/virtual_drum.h"
#include "update/port.h"
#include "update/progress.h"
#include "update/update_engine.h"
#include "update/update_facts.h"

namespace Drovik::Fuzz {

const std::vector<uint32_t> kHostileDelaysMs = {5,    40,    300,   1000,  2600,
                                                5100, 19900, 20100, 26000, 61000};
const std::vector<uint32_t> kHostileGoneMs = {200, 1000, 3000, 8000, 30000};

namespace {

using namespace std::chrono_literals;
using Frame = std::vector<uint8_t>;
namespace Driver = Efra::MIDI::Driver;
namespace Wire = Haln::Port;
namespace Ctrl = Haln::Protocol::Ctrl;

// Bounds that only a run gone wrong reaches. The slowest honest run answers
// each of its few dozen requests just inside a time-out, and waits out two
// restarts to the end of their windows: well under half an hour.
constexpr auto kConnectLimit = 10min;
constexpr auto kRunLimit = 30min;
// Long enough for every delayed message to arrive after the end (the
// longest delay is 61 s).
constexpr auto kWatchAfterEnd = 65s;
constexpr uint64_t kMaxTurns = 2'000'000;
constexpr uint64_t kMaxMessages = 100'000;

// Its OS section fills four data frames: the conversation is whole (erase,
// several data frames, two sections, two restarts) but short.
constexpr uint32_t kOsBytes = 300;
constexpr uint16_t kImageVersion = 124;
constexpr uint16_t kImageBuild = 134;

void PutWords(Frame& image, std::initializer_list<uint32_t> words) {
  for (uint32_t word : words) {
    for (int shift = 24; shift >= 0; shift -= 8)
      image.push_back(static_cast<uint8_t>(word >> shift));
  }
}

// OS 1.24 build 134 at 0x8000, and a 2-byte data section, as the tests' image
// maker writes them; the drum runs 1.20 before, so that no answer from
// before the update can pass for one after it.
const Frame& TestImage() {
  static const Frame image = [] {
    const uint32_t unused = 0xFFFFFFFF;
    Frame made;
    PutWords(made, {0, kImageVersion, kImageBuild, 0x8000, kOsBytes});
    PutWords(made, {2, 0, 0, 0x01F00024, 2});
    for (int entry = 0; entry < 2; ++entry)
      PutWords(made, {unused, unused, unused, unused, unused});
    for (uint32_t i = 0; i < kOsBytes + 2; ++i)
      made.push_back(static_cast<uint8_t>((i * 53 + 7) & 0xFF));
    return made;
  }();
  return image;
}

bool Is(const Frame& frame, uint32_t protocol, uint32_t type) {
  return frame.size() >= Wire::kMinFrameSize && frame[4] == protocol && frame[6] == type;
}

std::string Describe(const Frame& frame) {
  if (frame.size() < Wire::kMinFrameSize) return std::to_string(frame.size()) + " bytes";
  return "protocol " + std::to_string(frame[4]) + " type " + std::to_string(frame[6]);
}

// Frames in the order first seen, each once.
struct CFramePool {
  std::vector<Frame> toHost;
  std::vector<Frame> fromHost;

  void Add(bool drum, const Frame& frame) {
    auto& frames = drum ? toHost : fromHost;
    for (const Frame& known : frames) {
      if (known == frame) return;
    }
    frames.push_back(frame);
  }
};

// The loop that watches the MIDI inputs' wakes: the one active, or one of
// the program's own, made active for good (a loop destroyed while a driver
// may still wake it would be touched after its end).
wxEventLoopBase& Loop() {
  if (wxEventLoopBase* active = wxEventLoopBase::GetActive()) return *active;
  static wxEventLoopBase* const made = [] {
    wxEventLoopBase* loop = wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop();
    wxEventLoopBase::SetActive(loop);
    return loop;
  }();
  return *made;
}

class CQuietProgress final : public IProgress {
 public:
  void SetProgress(int) override {}
  void ShowMessage(const wxString&) override {}
  void SetStatus(const wxString&) override {}
  void SetVersionText(const wxString&) override {}
  void EnableUpdate(bool) override {}
};

class CConversation final : public Driver::IMessageInterceptor, public IUpdateObserver {
 public:
  // pool: what replacements and stray replies are chosen from; null while
  // the pool itself is recorded into record.
  CConversation(const uint8_t* data, size_t size, const CFramePool* pool, CFramePool* record)
      : data_(data), size_(size), pool_(pool), record_(record) {}
  ~CConversation() override { TearDown(); }

  HostileOutcome Run();

  bool Passes(bool toHost, const Frame& message) override;
  void OnUpdateFact(UpdateFact what, const UpdateFacts& facts) override;

 private:
  uint8_t Take() { return at_ < size_ ? data_[at_++] : 0; }
  std::chrono::milliseconds Delay() {
    return std::chrono::milliseconds(kHostileDelaysMs[Take() % kHostileDelaysMs.size()]);
  }
  const std::vector<Frame>& Pool(bool toHost) const {
    static const std::vector<Frame> none;
    return pool_ == nullptr ? none : toHost ? pool_->toHost : pool_->fromHost;
  }
  // Takes the message's fate from the input; false keeps it off the link.
  bool Decide(bool toHost, const Frame& message);
  Sim::CSimSettings Setup(uint8_t setup) const;
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit);
  void Later(std::chrono::milliseconds delay, std::function<void()> task);
  // A frame of the link's own making or timing; made: not as the drum sent it.
  void Send(bool toHost, Frame frame, std::chrono::milliseconds delay, bool made);
  void Vanish(uint8_t how);
  void Restart(bool afterDrumMessage, uint32_t mode);
  void HostSent(const Frame& frame);
  void Verified();
  void Break(const std::string& what);
  void TearDown();
  long Elapsed() const {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - start_).count());
  }

  const uint8_t* const data_;
  const size_t size_;
  size_t at_ = 0;
  const CFramePool* const pool_;
  CFramePool* const record_;
  HostileOutcome outcome_;

  // First, so that it is in force while the rest is made and goes last.
  Clock::CVirtualClock clock_;
  Clock::CUseClock use_{clock_};
  Clock::Time start_ = clock_.Now();
  std::vector<Clock::TaskKey> tasks_;
  std::shared_ptr<Driver::CVirtualDriver> driver_;
  std::unique_ptr<Sim::CVirtualDrum> drum_;
  CQuietProgress progress_;
  CPort port_;
  std::unique_ptr<CUpdateEngine> engine_;
  std::unique_ptr<CDrumConnection> connection_;

  const bool tracing_ = std::getenv("DROVIK_HOSTILE_TRACE") != nullptr;
  bool watching_ = false;  // the link is the conversation's, and its checks run
  bool handing_ = false;   // a frame of the link's own goes to the host now
  bool ended_ = false;
  // The drum's version replies since the host's last reboot request; the
  // version replies the link made up; the last one the host heard.
  std::set<Frame> drumVersions_;
  std::set<Frame> madeVersions_;
  Frame heardVersion_;
};

Sim::CSimSettings CConversation::Setup(uint8_t setup) const {
  Sim::CSimSettings settings;
  settings.mode = (setup & kStartsInUpdateMode) != 0 ? Ctrl::kModeUpdate : Ctrl::kModeNormal;
  if ((setup & kNoDisplay) != 0) settings.faults.displayVersion = Wire::kUIVersion + 1;
  if ((setup & kVanishesAtRestarts) != 0) settings.faults.vanishMs = 1000;
  settings.faults.vanishRenumber = (setup & kComesBackRenumbered) != 0;
  if ((setup & kDeafAfterRestarts) != 0) settings.faults.deafMs = 1500;
  return settings;
}

HostileOutcome CConversation::Run() {
  const Frame& image = TestImage();
  driver_ = std::make_shared<Driver::CVirtualDriver>();
  Driver::UseDriver(driver_);
  drum_ = std::make_unique<Sim::CVirtualDrum>(*driver_, Setup(Take()), image.data(),
                                              static_cast<uint32_t>(image.size()));
  drum_->Device().SetInterceptor(this);
  port_.SetTrace([this](bool out, const uint8_t* frame, size_t size) {
    if (!out && Is(Frame(frame, frame + size), Wire::kCtrlProtocol, Ctrl::kRpyVersion)) {
      heardVersion_.assign(frame, frame + size);
    }
  });
  // For a look at one input, the states and notes as a trace keeps them.
  if (tracing_) {
    port_.SetStateTrace([this](const char* machine, int, const char* name) {
      std::fprintf(stderr, "%8ld ms  %s %s\n", Elapsed(), machine, name);
    });
    port_.SetNoteTrace([this](const std::string& text) {
      std::fprintf(stderr, "%8ld ms  %s\n", Elapsed(), text.c_str());
    });
  }
  engine_ = std::make_unique<CUpdateEngine>(&progress_, &port_);
  engine_->SetObserver(this);
  connection_ = std::make_unique<CDrumConnection>(port_, *engine_);
  watching_ = true;
  const auto size = static_cast<uint32_t>(image.size());
  std::string error;
  if (!engine_->CheckImage(image.data(), size)) {
    Break("the test image does not check");
  } else if (!connection_->Open(Sim::kSimulatorName, Sim::kSimulatorName, error)) {
    Break("the drum's ports do not open: " + error);
  }
  start_ = clock_.Now();
  // Read, the drum's versions leave the engine idle; not read, failed.
  if (!Pump([this] { return ended_ || !engine_->IsBusy(); }, kConnectLimit)) {
    Break("the drum's versions were neither read nor given up within 10 min");
  } else if (!ended_ && !engine_->StartUpdate(image.data(), size)) {
    Break("an idle engine did not start the update");
  }
  if (!Pump([this] { return ended_; }, kRunLimit)) {
    Break("the update neither verified nor failed within 30 min");
  }
  outcome_.virtualMs = Elapsed();
  // Whatever the host sends from now on breaks a check (HostSent).
  if (outcome_.broken.empty()) Pump([] { return false; }, kWatchAfterEnd);
  TearDown();
  return outcome_;
}

// The program's own loop, on the driven clock: pending events first; only
// when there are none does the clock jump to the next deadline, so that an
// answer already on its way is handled before a time-out it beat. Nothing
// here waits in the machine's time.
bool CConversation::Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  wxAppConsole* const app = wxAppConsole::GetInstance();
  wxEventLoopBase& loop = Loop();
  const auto horizon = clock_.Now() + limit;
  while (outcome_.broken.empty()) {
    if (++outcome_.turns > kMaxTurns) {
      Break("the event loop turned more than 2,000,000 times");
      return false;
    }
    if (done()) return true;
    if (loop.Pending()) {
      loop.Dispatch();
    } else if (app->HasPendingEvents()) {
      app->ProcessPendingEvents();
    } else if (!clock_.RunNext(horizon)) {
      return done();
    }
  }
  return false;
}

void CConversation::Later(std::chrono::milliseconds delay, std::function<void()> task) {
  Clock::TaskKey key;
  clock_.After(delay, std::move(task), key);
  tasks_.push_back(key);
}

bool CConversation::Passes(bool toHost, const Frame& message) {
  if (!watching_ || (toHost && handing_)) return true;
  if (++outcome_.messages > kMaxMessages && !ended_) {
    Break("more than 100,000 messages crossed the link");
    return true;
  }
  if (record_ != nullptr) record_->Add(toHost, message);
  if (tracing_) {
    std::fprintf(stderr, "%8ld ms  %s %s, input at %zu\n", Elapsed(),
                 toHost ? "drum:" : "host:", Describe(message).c_str(), at_);
  }
  if (toHost) {
    if (Is(message, Wire::kCtrlProtocol, Ctrl::kRpyVersion)) drumVersions_.insert(message);
  } else {
    HostSent(message);
  }
  if (message.empty()) return true;
  return Decide(toHost, message);
}

bool CConversation::Decide(bool toHost, const Frame& message) {
  switch (Take() % kActionCount) {
    case kDrop: return false;
    case kDelay: Send(toHost, message, Delay(), false); return false;
    case kDuplicate: Send(toHost, message, Delay(), false); return true;
    case kCorrupt: {
      Frame frame = message;
      const size_t at = Take() % frame.size();
      frame[at] ^= static_cast<uint8_t>(Take() | 1);
      Send(toHost, std::move(frame), 0ms, true);
      return false;
    }
    case kReplace: {
      const auto& frames = Pool(toHost);
      const uint8_t pick = Take();
      if (frames.empty()) return true;
      Send(toHost, frames[pick % frames.size()], 0ms, true);
      return false;
    }
    case kChangeField: {
      const uint8_t at = Take();
      const uint8_t value = Take() & 0x7F;
      // The payload lies between the header and the checksum.
      if (message.size() <= Wire::kMinFrameSize) return true;
      Frame frame = message;
      const size_t payload = frame.size() - Wire::kMinFrameSize;
      frame[Wire::kHeaderSize + at % payload] = value;
      frame[frame.size() - 2] = Wire::FrameChecksum(frame.data(), frame.size() - 2);
      Send(toHost, std::move(frame), 0ms, true);
      return false;
    }
    case kStray: {
      const auto& frames = Pool(true);
      const uint8_t pick = Take();
      const auto delay = Delay();
      if (!frames.empty()) Send(true, frames[pick % frames.size()], delay, true);
      return true;
    }
    // At once, so that the message itself is lost with the ports.
    case kVanish: Vanish(Take()); return true;
    case kRestartNormal: Restart(toHost, Ctrl::kModeNormal); return true;
    case kRestartUpdate: Restart(toHost, Ctrl::kModeUpdate); return true;
    default: return true;
  }
}

// The drum hears a frame as it would from the host's port; the host hears
// one through the drum's device, on whatever port it has open then.
void CConversation::Send(bool toHost, Frame frame, std::chrono::milliseconds delay, bool made) {
  if (toHost && made && Is(frame, Wire::kCtrlProtocol, Ctrl::kRpyVersion)) {
    madeVersions_.insert(frame);
  }
  Later(delay, [this, toHost, frame = std::move(frame)] {
    if (!toHost) return drum_->OnHostMessage(frame);
    handing_ = true;
    drum_->Device().SendToHost(frame);
    handing_ = false;
  });
}

void CConversation::Vanish(uint8_t how) {
  std::string name = Sim::kSimulatorName;
  if ((how & 0x80) != 0) name += " 2";
  const auto gone = std::chrono::milliseconds(kHostileGoneMs[(how & 0x7F) % kHostileGoneMs.size()]);
  driver_->Vanish(drum_->DeviceHandle(), gone, name);
}

// As though another program on the drum's port asked it to restart: the
// host's own request, from a whole update, for that mode. Before a message
// to the drum, which then finds it restarting; after one from it, whose
// sender holds the drum.
void CConversation::Restart(bool afterDrumMessage, uint32_t mode) {
  for (const Frame& frame : Pool(false)) {
    if (Is(frame, Wire::kCtrlProtocol, Ctrl::kReqReboot) && frame.size() > Wire::kMinFrameSize &&
        frame[Wire::kHeaderSize] == mode) {
      if (afterDrumMessage) return Later(0ms, [this, frame] { drum_->OnHostMessage(frame); });
      return drum_->OnHostMessage(frame);
    }
  }
}

// After a failure the host is silent; after a verified update, an idle
// engine may only ask a drum whose ports came back for its versions.
void CConversation::HostSent(const Frame& frame) {
  if (Is(frame, Wire::kCtrlProtocol, Ctrl::kReqReboot)) drumVersions_.clear();
  if (!ended_) return;
  if (outcome_.failed) {
    Break("the host sent " + Describe(frame) + " after the update had failed");
  } else if (!Is(frame, Wire::kCtrlProtocol, Ctrl::kQryVersionSpec) &&
             !Is(frame, Wire::kCtrlProtocol, Ctrl::kQryVersion)) {
    Break("the host sent " + Describe(frame) + " after the update was verified");
  }
}

void CConversation::OnUpdateFact(UpdateFact what, const UpdateFacts& facts) {
  if (what != UpdateFact::kPhase) return;
  if (facts.phase == UpdatePhase::kDone) {
    Verified();
  } else if (facts.phase == UpdatePhase::kFailed) {
    outcome_.failed = true;
    ended_ = true;
  }
}

// A reply the link made up can pass for the drum's: the host cannot tell,
// and the flash is not checked then.
void CConversation::Verified() {
  outcome_.verified = true;
  ended_ = true;
  if (drumVersions_.count(heardVersion_) != 0) {
    if (!drum_->Instrument().Summary().holdsImage) {
      Break("the update was verified, but the drum's flash does not hold the image");
    }
  } else if (madeVersions_.count(heardVersion_) != 0) {
    outcome_.lied = true;
  } else {
    Break("the update was verified on a version the drum gave before the last reboot request");
  }
}

void CConversation::Break(const std::string& what) {
  if (outcome_.broken.empty()) outcome_.broken = what;
}

// The link's own tasks go first: they reach into the drum and the driver.
void CConversation::TearDown() {
  if (!driver_) return;
  watching_ = false;
  for (const auto& key : tasks_) clock_.Cancel(key);
  tasks_.clear();
  connection_.reset();
  engine_.reset();
  port_.SetStream(nullptr);
  drum_->Device().SetInterceptor(nullptr);
  drum_.reset();
  Driver::UseDriver(nullptr);
  driver_.reset();
}

// What a whole update says both ways, recorded once from a friendly link.
const CFramePool& FriendlyPool() {
  static const CFramePool pool = [] {
    CFramePool recorded;
    const HostileOutcome outcome = CConversation(nullptr, 0, nullptr, &recorded).Run();
    if (!outcome.verified || !outcome.broken.empty()) {
      std::fprintf(stderr, "a whole update over a friendly link did not verify: %s\n",
                   outcome.broken.c_str());
      std::abort();
    }
    return recorded;
  }();
  return pool;
}

}  // namespace

HostileOutcome RunHostileConversation(const uint8_t* data, size_t size) {
  const CFramePool& pool = FriendlyPool();
  return CConversation(data, size, &pool, nullptr).Run();
}

const std::vector<Frame>& WholeUpdateFrames(bool toHost) {
  return toHost ? FriendlyPool().toHost : FriendlyPool().fromHost;
}

}  // namespace Drovik::Fuzz
