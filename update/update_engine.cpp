#include "update/update_engine.h"

#include "port/port_errors.h"
#include "protocol/timing.h"
#include "update/broken_state.h"
#include "update/it_protocol.h"
#include "update/update_finished.h"

using namespace Haln::Protocol::Ctrl;
using Drovik::Timings;

namespace {

// Codes that a restarting or idle drum may cause without anything being wrong.
bool Harmless(uint32_t code) {
  return code == Haln::Port::kDeviceRestarting || code == Haln::Port::kDeviceIdle;
}

}  // namespace

CUpdateEngine::CUpdateEngine(IProgress* progress, CPort* port)
    : CCtrlBase(port), progress_(progress), port_(port) {
  rebootClock_.Start();
  port_->Register(this);
  SetState(kIdle);
}

// The driver unregisters itself and deletes its display client; the timer
// goes last, with the base.
CUpdateEngine::~CUpdateEngine() {
  port_->Unregister(this);
  image_.reset();
  sendStorage_.reset();
  driver_.reset();
}

wxString CUpdateEngine::FormatVersion(uint16_t version, uint16_t build) {
  const wxString withBuild = version % 2 != 0 ? wxString::Format(", build %d", build) : wxString();
  return wxString::Format("v%.2f%s", version / 100.0, withBuild);
}

bool CUpdateEngine::Prepare() {
  if (state_ != kIdle) {
    progress_->ShowMessage("Cannot process files if not idle.");
    return false;
  }
  if (!port_->IsConnected()) return false;
  sendSize_ = port_->MaxMessageSize();
  sendStorage_ = std::make_unique<uint8_t[]>(sendSize_);
  SetSendStorage(sendStorage_.get(), sendSize_);
  return true;
}

void CUpdateEngine::Ask(int state, Haln::Port::CMsgBase&& query) {
  Transmit(query);
  SetState(state);
  StartTimeout(Timings().controlTimeoutMs);
}

void CUpdateEngine::Fail(const wxString& text) {
  progress_->ShowMessage(text);
  Failed();
}

const char* CUpdateEngine::StateName(int state) {
  switch (state) {
    case kIdle: return "Idle";
    case kFailed: return "Failed";
    case kQueryBootVersion: return "QueryBootVersion";
    case kQueryOSVersion: return "QueryOSVersion";
    case kCheckUpdateMode: return "CheckUpdateMode";
    case kRebootingToUpdate: return "RebootingToUpdate";
    case kRebootRequested: return "RebootRequested";
    case kQueryProtocols: return "QueryProtocols";
    case kCreatingDriver: return "CreatingDriver";
    case kTransferring: return "Transferring";
    case kVerifyOS: return "VerifyOS";
    case kRestarting: return "Restarting";
    case kWaitingForOS: return "WaitingForOS";
    default: return "?";
  }
}

void CUpdateEngine::SetState(int state) {
  if (state == state_) return;
  state_ = state;
  port_->TraceState("engine", state, StateName(state));
}

// Whoever shows the update hears of its failure once, as of its success.
void CUpdateEngine::Failed() {
  StopTimeout();
  pausing_ = false;
  if (state_ == kFailed) return;
  SetState(kFailed);
  UpdateFailed();
}

// The drum restarting cannot answer yet. The wait is a timer, not a sleep:
// the window goes on painting and answering meanwhile.
void CUpdateEngine::Pause() {
  pausing_ = true;
  StartTimeout(Timings().rebootPauseMs);
}

// After the pause, the drum is asked at once if its ports are there, or as
// soon as they are back.
void CUpdateEngine::AfterPause() {
  if (state_ == kWaitingForOS && restartClock_) {
    restartClock_ = false;
    rebootClock_.Start();
  }
  if (!devicePresent_ || (reopen_ && !reopen_())) return AwaitReturn();
  OnConnect();
}

// Ports gone at a reboot are waited for while the reboot's window lasts.
void CUpdateEngine::AwaitReturn() {
  const long left = Timings().rebootWindowMs - rebootRequested_.Time();
  if (left <= 0) return Fail("ERROR: Timeout: No reply from drum. Please try again.");
  StartTimeout(static_cast<int>(left));
}

bool CUpdateEngine::CheckImage(const uint8_t* data, uint32_t size) {
  const CImageHeader image(data, size);
  if (!image.IsValid()) {
    progress_->SetStatus("ERROR: Resource PNC-file does not validate.");
    progress_->ShowMessage("ERROR: Resource PNC-file does note validate.");
    return false;
  }
  expectedVersion_ = static_cast<uint16_t>(image.GetVersion(0));
  expectedBuild_ = static_cast<uint16_t>(image.GetBuild(0));
  progress_->SetVersionText(FormatVersion(expectedVersion_, expectedBuild_));
  return true;
}

void CUpdateEngine::DeviceConnected() {
  switch (state_) {
    case kIdle: Prepare(); return Ask(kQueryOSVersion, CQryVersionSpec(this, kComponentFirmware));
    case kRebootingToUpdate: return Ask(kCheckUpdateMode, CQryVersion(this));
    case kWaitingForOS: osAsked_ = true; return Ask(kVerifyOS, CQryVersion(this));
    default: Failed();
  }
}

// The MIDI port cannot see the drum go away, so the engine calls this itself
// right after asking for a reboot.
void CUpdateEngine::DeviceDisconnected() {
  switch (state_) {
    case kIdle:
      progress_->ShowMessage(wxString::Format("%s disconnected.", DeviceName()));
      progress_->EnableUpdate(false);
      return;
    case kRebootRequested:
      progress_->ShowMessage("Rebooting to update mode...");
      SetState(kRebootingToUpdate);
      if (WatchesDisconnects()) Pause();
      return;
    case kRestarting:
      progress_->ShowMessage("Waiting for reboot to complete...");
      SetState(kWaitingForOS);
      restartClock_ = true;
      if (WatchesDisconnects()) Pause();
      return;
    default: Fail(wxString::Format("ERROR: Lost contact with %s.", DeviceName()));
  }
}

// A drum rebooting at the engine's request is expected to go away: the wait
// for it goes on, and ends when its ports are back. Anywhere else in an
// update, contact is lost.
void CUpdateEngine::OnDeviceGone() {
  devicePresent_ = false;
  switch (state_) {
    case kIdle: return DeviceDisconnected();
    case kFailed:
    case kRebootingToUpdate:
    case kWaitingForOS: return;
    case kCheckUpdateMode:
      if (rebootAttempts_ == 0) break;
      StopTimeout();
      SetState(kRebootingToUpdate);
      return AwaitReturn();
    case kVerifyOS:
      StopTimeout();
      SetState(kWaitingForOS);
      return AwaitReturn();
    case kTransferring:
      // Nothing the driver waits for can come any more.
      driver_.reset();
      break;
    default: break;
  }
  Fail(wxString::Format("ERROR: Lost contact with %s.", DeviceName()));
}

// The ports are open again already: once the pause is over, the drum is
// asked at once.
void CUpdateEngine::OnDeviceBack() {
  devicePresent_ = true;
  switch (state_) {
    case kIdle: return DeviceConnected();
    case kRebootingToUpdate:
    case kWaitingForOS:
      if (pausing_) return;
      StopTimeout();
      return OnConnect();
    default: return;
  }
}

// Only the two questions after connecting await it: a stray one anywhere
// else leaves the running wait alone.
void CUpdateEngine::OnRpyVersionSpec(const CRpyVersionSpec& message) {
  if (state_ != kQueryOSVersion && state_ != kQueryBootVersion) return;
  StopTimeout();
  const bool known = message.status != kVersionSpecUnknown;
  if (state_ == kQueryOSVersion) {
    if (!known) progress_->SetStatus("Connected, but unable to get OS version and build.");
    osVersion_ = known ? message.GetVersion() : 0xFFFF;
    osBuild_ = known ? message.GetBuild() : 0xFFFF;
    Ask(kQueryBootVersion, CQryVersionSpec(this, kComponentBootLoader));
  } else if (state_ == kQueryBootVersion) {
    if (known) {
      bootVersion_ = message.GetVersion();
      bootBuild_ = message.GetBuild();
    } else {
      progress_->SetStatus("Connected, but unable to get boot version and build.");
    }
    SetState(kIdle);
    progress_->EnableUpdate(true);
    if (osVersion_ != 0xFFFF && osBuild_ != 0xFFFF) {
      progress_->SetStatus(
          wxString::Format("Your current OS is %s.", FormatVersion(osVersion_, osBuild_)));
    }
  }
}

bool CUpdateEngine::StartUpdate(const uint8_t* data, uint32_t size) {
  if (!Prepare()) return false;
  image_ = std::make_unique<CImageHeader>(data, size);
  if (!image_->IsValid()) {
    progress_->SetStatus("ERROR: Resource PNC-file does not validate.");
    progress_->ShowMessage("ERROR: Resource PNC-file does note validate.");
    return false;
  }
  action_ = kInstallImage;
  rebootAttempts_ = 0;
  verified_ = false;
  Ask(kCheckUpdateMode, CQryVersion(this));
  return true;
}

void CUpdateEngine::OnRpyVersion(const CRpyVersion& message) {
  // A drum that answered a repeated question late answers it twice: once the
  // new OS is verified, the other answers say nothing new.
  if (state_ == kIdle && verified_) return;
  StopTimeout();
  pausing_ = false;
  switch (state_) {
    case kCheckUpdateMode: return CheckUpdateMode(message);
    case kVerifyOS: return VerifyOS(message);
    // The question before the pause, answered late: it is the answer.
    case kWaitingForOS:
      if (osAsked_) {
        SetState(kVerifyOS);
        return VerifyOS(message);
      }
      [[fallthrough]];
    default: Fail(UnexpectedMessageText(MessageName(kRpyVersion), state_));
  }
}

void CUpdateEngine::CheckUpdateMode(const CRpyVersion& message) {
  if (message.mode == kModeUpdate) return Ask(kQueryProtocols, CQryProtocol(this));
  if (rebootAttempts_ != 0) {
    return Fail("ERROR: Synth is still not in update mode after reboot.");
  }
  Transmit(CReqReboot(this, kModeUpdate));
  rebootRequested_.Start();
  ++rebootAttempts_;
  SetState(kRebootRequested);
  if (WatchesDisconnects()) OnDisconnect();
}

void CUpdateEngine::OnRpyProtocol(const CRpyProtocol& message) {
  StopTimeout();
  if (state_ != kQueryProtocols) {
    return Fail(UnexpectedMessageText(MessageName(kRpyProtocol), state_));
  }
  if (!message.HasProtocol(Haln::Port::kITProtocol)) {
    return Fail("ERROR: Instrument does not support IT-protocol.");
  }
  display_ = message.HasProtocol(Haln::Port::kUIProtocol) &&
             message.GetVersion(Haln::Port::kUIProtocol) == Haln::Port::kUIVersion;
  SetState(kCreatingDriver);
  rebootAttempts_ = 0;
  driver_.reset();
  driver_ = std::make_unique<CITProtocol>(port_, this, progress_, sendStorage_.get(), sendSize_,
                                          display_);
  port_->Register(driver_.get());
  SetState(kTransferring);
  if (action_ == kInstallImage) driver_->StartTransfer(*image_);
}

void CUpdateEngine::ITProtocolFinished(bool done) {
  if (state_ != kTransferring) {
    return Fail(BrokenStateText("ITProtocolFinished", state_));
  }
  // The driver has said why already.
  if (!done) return Failed();
  progress_->ShowMessage("Restarting...");
  Transmit(CReqReboot(this, kModeNormal));
  rebootRequested_.Start();
  osAsked_ = false;
  SetState(kRestarting);
  if (WatchesDisconnects()) OnDisconnect();
}

void CUpdateEngine::VerifyOS(const CRpyVersion& message) {
  if (message.mode != kModeNormal) {
    return Fail("ERROR: Instrument did not boot into OS after update.");
  }
  if (message.version != expectedVersion_ || message.build != expectedBuild_) {
    return Fail(wxString::Format("ERROR: Update seems to have failed. %s has version %d, build %d",
                                 DeviceName(), message.version, message.build));
  }
  progress_->ShowMessage("Update completed successfully.");
  progress_->SetProgress(100);
  SetState(kIdle);
  verified_ = true;
  UpdateFinished();
}

void CUpdateEngine::CodeSectionStarted(uint32_t value) {
  CReqBoot boot(this);
  boot.value = value;
  Transmit(boot);
  progress_->ShowMessage("BIN-file code section started.");
  SetState(kIdle);
}

// After the final reboot the drum may take a while: ask again while the
// window lasts.
void CUpdateEngine::OnTimeout() {
  if (pausing_) {
    pausing_ = false;
    return AfterPause();
  }
  if (state_ == kVerifyOS && rebootClock_.Time() <= Timings().rebootWindowMs) {
    progress_->ShowMessage("Waiting for reboot to complete...");
    SetState(kWaitingForOS);
    if (WatchesDisconnects()) Pause();
    return;
  }
  Fail("ERROR: Timeout: No reply from drum. Please try again.");
}

void CUpdateEngine::OnError(uint32_t code) {
  const bool quiet =
      state_ == kIdle || state_ == kFailed || state_ == kRebootRequested || state_ == kRestarting;
  if (quiet && Harmless(code)) return;
  Fail(wxString::Format("CtrlProtocol::OnError %d (%s)", code, GetErrorText(code)));
}
