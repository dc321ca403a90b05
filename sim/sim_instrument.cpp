#include "sim/sim_instrument.h"

#include <algorithm>

#include "clock/clock.h"
#include "port/wire.h"
#include "protocol/ctrl/ctrl_messages.h"

namespace Drovik::Sim {

using Haln::Protocol::Ctrl::kModeNormal;
using Haln::Protocol::Ctrl::kModeUpdate;

CSimInstrument::CSimInstrument(CSimSettings settings, const uint8_t* image, uint32_t imageSize,
                               Output toHost)
    : settings_(std::move(settings)),
      image_(image),
      imageSize_(image != nullptr ? imageSize : 0),
      header_(image, imageSize_),
      toHost_(std::move(toHost)),
      flash_(settings_.eraseBlockSize),
      mode_(settings_.mode == kModeUpdate ? kModeUpdate : kModeNormal),
      osVersion_(settings_.osVersion),
      osBuild_(settings_.osBuild),
      port_([this](std::vector<uint8_t> frame) { Emit(std::move(frame)); }),
      control_(&port_, *this),
      transfer_(&port_, *this),
      display_(&port_, *this) {
  if (settings_.faults.clockBpm > 0) {
    nextClock_ = nextSensing_ = Drovik::Clock::Now();
    thread_.Post([this] { ClockTick(); });
  }
}

CSimInstrument::~CSimInstrument() = default;

// The drum answers on the thread that brings the message, as a device answers
// on its own time: one lock keeps it whole against its restarts.
void CSimInstrument::OnHostMessage(std::vector<uint8_t> message) {
  std::lock_guard<std::mutex> lock(mutex_);
  Handle(message);
}

void CSimInstrument::SetDisplayListener(std::function<void(const std::string&)> listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  displayListener_ = std::move(listener);
}

void CSimInstrument::SetPortsGoneListener(std::function<void(std::chrono::milliseconds)> listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  portsGoneListener_ = std::move(listener);
}

CSimSummary CSimInstrument::Summary() {
  std::lock_guard<std::mutex> lock(mutex_);
  return {framesReceived_, framesSent_,       flash_.BytesWritten(), FlashHoldsImage(),
          ReportedMode(),  ReportedVersion(), ReportedBuild()};
}

uint16_t CSimInstrument::ReportedVersion() const {
  if (mode_ == kModeUpdate) return settings_.bootVersion;
  if (updated_ && settings_.faults.versionAfterUpdate) return *settings_.faults.versionAfterUpdate;
  return osVersion_;
}

uint16_t CSimInstrument::ReportedBuild() const {
  if (mode_ == kModeUpdate) return settings_.bootBuild;
  if (updated_ && settings_.faults.buildAfterUpdate) return *settings_.faults.buildAfterUpdate;
  return osBuild_;
}

uint32_t CSimInstrument::ReportedMode() const {
  if (mode_ == kModeNormal && updated_ && settings_.faults.modeAfterUpdate) {
    return *settings_.faults.modeAfterUpdate;
  }
  return mode_;
}

// The drum goes quiet while it restarts, then comes back in the mode asked for.
void CSimInstrument::Reboot(uint32_t mode) {
  const uint32_t into = mode & 0x7F;
  const bool slow = into == kModeNormal && settings_.faults.osRebootMs.has_value();
  Restart(into, slow ? *settings_.faults.osRebootMs : settings_.rebootMs,
          settings_.faults.vanishMs);
}

void CSimInstrument::DataAcknowledged() {
  const CSimFaults& faults = settings_.faults;
  if (++dataAcks_ != faults.powerCutAfterBlocks) return;
  osIncomplete_ = true;
  flash_.PowerLost();
  conversation_.Add(false, "(power cut)", "ms=" + std::to_string(faults.powerCutMs));
  Restart(kModeUpdate, faults.powerCutMs, faults.powerCutMs);
}

// Its ports may come back before it listens: when it is deaf after their
// return, it hears nothing until the later of its own restart's end and the
// deafness's.
void CSimInstrument::Restart(uint32_t mode, uint32_t downMs, uint32_t goneMs) {
  rebooting_ = true;
  display_.Reset();
  const uint32_t deafMs = settings_.faults.deafMs;
  const uint64_t silentMs = std::max<uint64_t>(downMs, deafMs > 0 ? uint64_t{goneMs} + deafMs : 0);
  thread_.Post(
      [this, mode] {
        std::lock_guard<std::mutex> lock(mutex_);
        FinishReboot(mode);
      },
      std::chrono::milliseconds(silentMs));
  if (goneMs > 0 && portsGoneListener_) portsGoneListener_(std::chrono::milliseconds(goneMs));
}

// With no whole OS in its flash there is nothing to boot but the boot loader.
void CSimInstrument::FinishReboot(uint32_t mode) {
  rebooting_ = false;
  if (osIncomplete_ && FlashHoldsImage()) osIncomplete_ = false;
  const bool intoUpdate = mode == kModeUpdate && !settings_.faults.staysInNormalMode;
  mode_ = intoUpdate || osIncomplete_ ? kModeUpdate : kModeNormal;
  if (mode_ == kModeNormal && FlashHoldsImage()) {
    osVersion_ = static_cast<uint16_t>(header_.GetVersion(0));
    osBuild_ = static_cast<uint16_t>(header_.GetBuild(0));
  }
  conversation_.Add(false, "(restarted)", "mode=" + std::to_string(mode_));
}

uint16_t CSimInstrument::AckStatus(uint32_t ackType, uint16_t status) {
  const uint32_t nth = ++acks_[ackType];
  for (const AckFault& fault : settings_.faults.ackStatus) {
    if (fault.ackType == ackType && (fault.nth == 0 || fault.nth == nth)) return fault.status;
  }
  return status;
}

void CSimInstrument::ShowDisplay(const std::string& rendering) {
  if (displayListener_) displayListener_(rendering);
}

void CSimInstrument::Handle(const std::vector<uint8_t>& message) {
  if (rebooting_) return;
  // Only frames of ours count as requests; anything else goes to the port,
  // which drops it.
  if (message.size() >= Haln::Port::kMinFrameSize && message[0] == Haln::Port::kSysExStart &&
      message[1] == Haln::Port::kManufacturer) {
    ++framesReceived_;
    const RequestKey key{message[4], message[6]};
    const uint32_t nth = ++requests_[key];
    if (Matches(settings_.faults.noReply, key, nth)) {
      conversation_.Add(
          true, "(lost)",
          "protocol=" + std::to_string(key.protocol) + " type=" + std::to_string(key.type));
      return;
    }
    if (Matches(settings_.faults.badChecksum, key, nth)) port_.CorruptNextChecksum();
    for (const LateReply& late : settings_.faults.lateReply) {
      if (!Matches({late.request}, key, nth)) continue;
      conversation_.Add(true, "(answered late)", "ms=" + std::to_string(late.delayMs));
      return AnswerLater(message, std::chrono::milliseconds(late.delayMs));
    }
  }
  std::vector<uint8_t> frame = message;
  Haln::Port::CMsgBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size() * 8));
  port_.Receive(buffer);
}

// Handled once the delay is over, in whatever state the drum then is.
void CSimInstrument::AnswerLater(const std::vector<uint8_t>& message,
                                 std::chrono::milliseconds delay) {
  thread_.Post(
      [this, frame = message]() mutable {
        std::lock_guard<std::mutex> lock(mutex_);
        Haln::Port::CMsgBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size() * 8));
        port_.Receive(buffer);
      },
      delay);
}

bool CSimInstrument::Matches(const std::vector<NthRequest>& faults, const RequestKey& key,
                             uint32_t nth) const {
  for (const NthRequest& fault : faults) {
    if (fault.request.protocol == key.protocol && fault.request.type == key.type &&
        (fault.nth == 0 || fault.nth == nth)) {
      return true;
    }
  }
  return false;
}

// Exactly the image's sections, each at its place in its memory.
bool CSimInstrument::FlashHoldsImage() const {
  if (image_ == nullptr || !header_.IsValid()) return false;
  bool any = false;
  for (uint32_t entry = 0; entry < 4; ++entry) {
    if (!header_.IsUsed(entry)) continue;
    const uint32_t type = header_.GetType(entry);
    const uint32_t memory = type == 2 ? CFlashModel::kDataMemory : CFlashModel::kCodeMemory;
    if (!flash_.Holds(memory, header_.GetAddress(type), header_.GetSectionData(type),
                      header_.GetSize(type))) {
      return false;
    }
    any = true;
  }
  return any;
}

void CSimInstrument::Emit(std::vector<uint8_t> frame) {
  if (settings_.faults.noise) EmitNoise();
  ++framesSent_;
  toHost_(frame);
}

// What else may share the cable with the drum's replies: timing bytes, another
// maker's SysEx, frames for another device, a broken checksum, a cut frame.
void CSimInstrument::EmitNoise() {
  static const std::vector<std::vector<uint8_t>> kNoise = {
      {0xF8},
      {0xFE},
      {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
      {0xF0, 0x33, 0x7F, 0x1B, 0x07, 0x00, 0x00, 0x0F, 0xF7},
      {0xF0, 0x33, 0x7F, 0x1A, 0x07, 0x00, 0x01, 0x00, 0xF7},
      {0xF0, 0x33, 0x7F, 0x1A, 0x07, 0xF7},
      {0x99, 0x26, 0x64},
  };
  for (const auto& noise : kNoise) toHost_(noise);
}

// 24 clocks a beat. The next tick is due a fixed period after the last one
// was due, not after it ran, so the tempo holds on average.
void CSimInstrument::ClockTick() {
  using namespace std::chrono;
  const auto now = Drovik::Clock::Now();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    toHost_({0xF8});
    if (now >= nextSensing_) {
      toHost_({0xFE});
      nextSensing_ += milliseconds(300);
    }
  }
  nextClock_ += microseconds(60'000'000 / (settings_.faults.clockBpm * 24));
  const auto wait = duration_cast<milliseconds>(nextClock_ - now);
  thread_.Post([this] { ClockTick(); }, std::max(wait, milliseconds(0)));
}

}  // namespace Drovik::Sim
