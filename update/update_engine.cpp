#include "update/update_engine.h"

#include <algorithm>
#include <string>

#include "clock/clock.h"
#include "port/port_errors.h"
#include "protocol/timing.h"
#include "update/broken_state.h"
#include "update/it_protocol.h"

using namespace Haln::Protocol::Ctrl;
using Drovik::DrumState;
using Drovik::DrumVersion;
using Drovik::Timing;
using Drovik::Timings;
using Drovik::UpdateFailure;
using Drovik::UpdatePhase;

namespace {

constexpr const char* kTimeoutText = "ERROR: Timeout: No reply from drum. Please try again.";

// Codes that a restarting or idle drum may cause without anything being wrong.
bool Harmless(uint32_t code) {
  return code == Haln::Port::kDeviceRestarting || code == Haln::Port::kDeviceIdle;
}

}  // namespace

CUpdateEngine::CUpdateEngine(IProgress* progress, CPort* port)
    : CCtrlBase(port), progress_(progress), port_(port) {
  port_->Register(this);
  SetState(kIdle);
}

// The driver (stopped or not) unregisters itself and deletes its display
// client; the timer goes last, with the base.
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

// Failed may be entered from inside one of the driver's calls: the driver is
// stopped there and deleted only with the engine, never under its own feet.
// The observer hears of the failure once, as the phase kFailed, with its
// kind and text among the facts.
void CUpdateEngine::Fail(UpdateFailure failure, const wxString& text) {
  StopTimeout();
  pausing_ = false;
  SetState(kFailed);
  if (driver_) driver_->StopTransfer();
  if (!text.empty()) progress_->ShowMessage(text);
  report_.Failure(failure, text.utf8_string());
  report_.Phase(UpdatePhase::kFailed);
}

void CUpdateEngine::Ignore(uint32_t type) {
  port_->TraceNote(std::string("engine ignores ") + MessageName(type) + " in state " +
                   std::to_string(state_) + " " + StateName(state_));
}

const char* CUpdateEngine::StateName(int state) {
  switch (state) {
    case kIdle: return "Idle";
    case kFailed: return "Failed";
    case kQueryMode: return "QueryMode";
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

// The drum restarting cannot answer yet. The wait is a timer, not a sleep:
// the window goes on painting and answering meanwhile.
void CUpdateEngine::Pause() {
  pausing_ = true;
  StartTimeout(Timings().rebootPauseMs);
}

// After the pause, the drum is asked at once if its ports are there, or as
// soon as they are back.
void CUpdateEngine::AfterPause() {
  if (!devicePresent_ || (reopen_ && !reopen_())) return AwaitReturn();
  OnConnect();
}

// Ports gone at a reboot are waited for while the reboot's window lasts.
void CUpdateEngine::AwaitReturn() {
  const long left = WindowLeft();
  if (left <= 0) return Fail(UpdateFailure::kTimeout, kTimeoutText);
  StartTimeout(static_cast<int>(left));
}

// A drum lists its ports again before its firmware listens: one question
// left unanswered says nothing yet, only the end of the window does.
void CUpdateEngine::AskRestarted(int state) {
  const long left = WindowLeft();
  if (left <= 0) return Fail(UpdateFailure::kTimeout, kTimeoutText);
  Transmit(CQryVersion(this));
  SetState(state);
  StartTimeout(static_cast<int>(std::min<long>(left, Timings().rebootReaskMs)));
}

void CUpdateEngine::AskAgain() {
  if (state_ == kRebootingToUpdate || state_ == kWaitingForOS) return AwaitReturn();
  AskRestarted(state_);
}

// Waiting for a drum that restarts at the engine's request: for its ports,
// or for its answer.
bool CUpdateEngine::AwaitsRestart() const {
  switch (state_) {
    case kCheckUpdateMode: return rebootAttempts_ != 0;
    case kRebootingToUpdate:
    case kVerifyOS:
    case kWaitingForOS: return true;
    default: return false;
  }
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
  report_.Image({expectedVersion_, expectedBuild_});
  return true;
}

void CUpdateEngine::DeviceConnected() {
  switch (state_) {
    case kIdle: Prepare(); return Ask(kQueryOSVersion, CQryVersionSpec(this, kComponentFirmware));
    case kRebootingToUpdate: return AskRestarted(kCheckUpdateMode);
    case kWaitingForOS: osAsked_ = true; return AskRestarted(kVerifyOS);
    default: Fail(UpdateFailure::kBrokenState, wxString());
  }
}

// The MIDI port cannot see the drum go away, so the engine calls this itself
// right after asking for a reboot, and pauses before asking the drum again.
void CUpdateEngine::DeviceDisconnected() {
  switch (state_) {
    case kIdle:
      progress_->ShowMessage(wxString::Format("%s disconnected.", DeviceName()));
      progress_->EnableUpdate(false);
      return;
    case kRebootRequested:
      progress_->ShowMessage("Rebooting to update mode...");
      SetState(kRebootingToUpdate);
      Pause();
      return;
    case kRestarting:
      progress_->ShowMessage("Waiting for reboot to complete...");
      SetState(kWaitingForOS);
      report_.Phase(UpdatePhase::kVerifying);
      Pause();
      return;
    default:
      Fail(UpdateFailure::kLostContact,
           wxString::Format("ERROR: Lost contact with %s.", DeviceName()));
  }
}

// A drum rebooting at the engine's request is expected to go away: the wait
// for it goes on, and ends when its ports are back. One gone while its
// versions are read is read again when back. Anywhere else in an update,
// contact is lost.
void CUpdateEngine::OnDeviceGone() {
  devicePresent_ = false;
  switch (state_) {
    case kQueryOSVersion:
    case kQueryBootVersion:
    case kQueryMode:
      StopTimeout();
      SetState(kIdle);
      [[fallthrough]];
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
    default: break;
  }
  Fail(UpdateFailure::kLostContact, wxString::Format("ERROR: Lost contact with %s.", DeviceName()));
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

// Only the two questions after connecting await it. Other programs on the
// same port ask the drum too, and hear its answers as the engine does.
void CUpdateEngine::OnRpyVersionSpec(const CRpyVersionSpec& message) {
  if (state_ != kQueryOSVersion && state_ != kQueryBootVersion) return Ignore(kRpyVersionSpec);
  StopTimeout();
  const bool known = message.status != kVersionSpecUnknown;
  if (state_ == kQueryOSVersion) {
    if (!known) progress_->SetStatus("Connected, but unable to get OS version and build.");
    osVersion_ = known ? message.GetVersion() : 0xFFFF;
    osBuild_ = known ? message.GetBuild() : 0xFFFF;
    Ask(kQueryBootVersion, CQryVersionSpec(this, kComponentBootLoader));
  } else if (state_ == kQueryBootVersion) {
    bootKnown_ = known;
    if (known) {
      bootVersion_ = message.GetVersion();
      bootBuild_ = message.GetBuild();
    } else {
      progress_->SetStatus("Connected, but unable to get boot version and build.");
    }
    Ask(kQueryMode, CQryVersion(this));
  }
}

// A drum left in update mode by an interrupted update has no OS to speak of:
// the versions it reported are not what it runs.
void CUpdateEngine::ModeKnown(const CRpyVersion& message) {
  SetState(kIdle);
  DrumState drum;
  if (osVersion_ != 0xFFFF || osBuild_ != 0xFFFF) drum.os = DrumVersion{osVersion_, osBuild_};
  if (bootKnown_) drum.boot = DrumVersion{bootVersion_, bootBuild_};
  drum.mode = message.mode;
  if (resumeData_ != nullptr) {
    report_.Drum(drum);
    const uint8_t* data = resumeData_;
    resumeData_ = nullptr;
    StartUpdate(data, resumeSize_);
    return;
  }
  progress_->EnableUpdate(true);
  if (message.mode == kModeUpdate) {
    progress_->SetStatus("The drum is waiting in update mode: press Update to finish the update.");
  } else if (osVersion_ != 0xFFFF && osBuild_ != 0xFFFF) {
    progress_->SetStatus(
        wxString::Format("Your current OS is %s.", FormatVersion(osVersion_, osBuild_)));
  }
  report_.Drum(drum);
}

bool CUpdateEngine::StartUpdate(const uint8_t* data, uint32_t size) {
  if (!Prepare()) return false;
  image_ = std::make_unique<CImageHeader>(data, size);
  report_.Start();
  if (!image_->IsValid()) {
    progress_->SetStatus("ERROR: Resource PNC-file does not validate.");
    progress_->ShowMessage("ERROR: Resource PNC-file does note validate.");
    report_.Failure(UpdateFailure::kBadImage, "ERROR: Resource PNC-file does note validate.");
    report_.Phase(UpdatePhase::kFailed);
    return false;
  }
  rebootAttempts_ = 0;
  updating_ = true;
  Ask(kCheckUpdateMode, CQryVersion(this));
  return true;
}

bool CUpdateEngine::TryAgain(const uint8_t* data, uint32_t size) {
  if (state_ != kFailed) return false;
  // A drum that failed to answer before a retried update began still owes it.
  const bool resume = updating_ || resumeData_ != nullptr;
  resumeData_ = resume ? data : nullptr;
  resumeSize_ = resume ? size : 0;
  updating_ = false;
  pausing_ = false;
  report_.Start();
  SetState(kIdle);
  return true;
}

// A drum asked again answers each question: the first answer counts, and
// the others, like answers to other programs, change nothing.
void CUpdateEngine::OnRpyVersion(const CRpyVersion& message) {
  switch (state_) {
    case kQueryMode: StopTimeout(); return ModeKnown(message);
    case kCheckUpdateMode: StopTimeout(); return CheckUpdateMode(message);
    case kVerifyOS: StopTimeout(); return VerifyOS(message);
    // A question from before the ports went away, answered late: it is the answer.
    case kWaitingForOS:
      if (!osAsked_) break;
      StopTimeout();
      pausing_ = false;
      SetState(kVerifyOS);
      return VerifyOS(message);
    default: break;
  }
  Ignore(kRpyVersion);
}

void CUpdateEngine::RequestReboot(uint32_t mode, int windowMs) {
  Transmit(CReqReboot(this, mode));
  rebootRequested_ = Drovik::Clock::Now();
  window_ = std::chrono::milliseconds(windowMs);
}

// Measured on the monotonic clock: a wall clock set while the drum restarts
// neither ends the window early nor stretches it.
long CUpdateEngine::WindowLeft() const {
  const auto passed = Drovik::Clock::Now() - rebootRequested_;
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(window_ - passed).count());
}

void CUpdateEngine::CheckUpdateMode(const CRpyVersion& message) {
  if (message.mode == kModeUpdate) return Ask(kQueryProtocols, CQryProtocol(this));
  if (rebootAttempts_ != 0) {
    return Fail(UpdateFailure::kNoUpdateMode,
                "ERROR: Synth is still not in update mode after reboot.");
  }
  RequestReboot(kModeUpdate, Timings().rebootWindowMs);
  report_.Phase(UpdatePhase::kRebooting);
  ++rebootAttempts_;
  SetState(kRebootRequested);
  OnDisconnect();
}

void CUpdateEngine::OnRpyProtocol(const CRpyProtocol& message) {
  if (state_ != kQueryProtocols) return Ignore(kRpyProtocol);
  StopTimeout();
  if (!message.HasProtocol(Haln::Port::kITProtocol)) {
    return Fail(UpdateFailure::kNoTransferProtocol,
                "ERROR: Instrument does not support IT-protocol.");
  }
  display_ = message.HasProtocol(Haln::Port::kUIProtocol) &&
             message.GetVersion(Haln::Port::kUIProtocol) == Haln::Port::kUIVersion;
  SetState(kCreatingDriver);
  rebootAttempts_ = 0;
  driver_.reset();
  driver_ = std::make_unique<CITProtocol>(port_, this, progress_, sendStorage_.get(), sendSize_,
                                          display_, &report_);
  port_->Register(driver_.get());
  SetState(kTransferring);
  driver_->StartTransfer(*image_);
}

void CUpdateEngine::ITProtocolFinished(bool done) {
  if (state_ != kTransferring) {
    return Fail(UpdateFailure::kBrokenState, BrokenStateText("ITProtocolFinished", state_));
  }
  // The driver has said why already.
  if (!done) return Fail(UpdateFailure::kNone, wxString());
  // Over: nothing the driver waited for concerns the drum any more.
  driver_->StopTransfer();
  progress_->ShowMessage("Restarting...");
  // The new OS may take its time: the pause, the whole window after it, and
  // a question's time-out at its end.
  const Timing& timing = Timings();
  RequestReboot(kModeNormal,
                timing.rebootPauseMs + timing.rebootWindowMs + timing.controlTimeoutMs);
  osAsked_ = false;
  SetState(kRestarting);
  report_.Phase(UpdatePhase::kRestarting);
  OnDisconnect();
}

void CUpdateEngine::VerifyOS(const CRpyVersion& message) {
  report_.After({static_cast<uint16_t>(message.version), static_cast<uint16_t>(message.build)},
                message.mode);
  if (message.mode != kModeNormal) {
    return Fail(UpdateFailure::kNoOS, "ERROR: Instrument did not boot into OS after update.");
  }
  if (message.version != expectedVersion_ || message.build != expectedBuild_) {
    return Fail(UpdateFailure::kWrongVersion,
                wxString::Format("ERROR: Update seems to have failed. %s has version %d, build %d",
                                 DeviceName(), message.version, message.build));
  }
  progress_->ShowMessage("Update completed successfully.");
  progress_->SetProgress(100);
  updating_ = false;
  SetState(kIdle);
  report_.Phase(UpdatePhase::kDone);
}

void CUpdateEngine::OnTimeout() {
  if (pausing_) {
    pausing_ = false;
    return AfterPause();
  }
  if (AwaitsRestart()) return AskAgain();
  Fail(UpdateFailure::kTimeout, kTimeoutText);
}

void CUpdateEngine::OnError(uint32_t code) {
  const bool quiet =
      state_ == kIdle || state_ == kFailed || state_ == kRebootRequested || state_ == kRestarting;
  if (quiet && Harmless(code)) return;
  Fail(UpdateFailure::kLinkError,
       wxString::Format("CtrlProtocol::OnError %d (%s)", code, GetErrorText(code)));
}
