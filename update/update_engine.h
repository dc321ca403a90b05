// Sequences a whole update: the drum's versions and mode after connecting;
// then the reboot into update mode, the protocol check, the transfer, the reboot into
// the new OS and the check of its version. Every step is reported through
// IProgress; every question to the drum is guarded by a time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "image/image_header.h"
#include "protocol/ctrl/ctrl_base.h"
#include "protocol/timeout_handler.h"
#include "update/it_finish.h"
#include "update/port.h"
#include "update/progress.h"
#include "update/update_facts.h"

class CITProtocol;

class CUpdateEngine : public Haln::Protocol::Ctrl::CCtrlBase,
                      public IITFinish,
                      public Efra::Port::CTimeoutHandler {
 public:
  // The numbers appear in the "State seems broken" texts.
  enum State {
    kIdle = 0,
    kFailed = 1,
    kQueryMode = 4,  // after the versions: is an interrupted update waiting?
    kQueryBootVersion = 5,
    kQueryOSVersion = 6,
    kCheckUpdateMode = 7,
    kRebootingToUpdate = 8,
    kRebootRequested = 9,
    kQueryProtocols = 10,
    kCreatingDriver = 11,
    kTransferring = 12,
    kVerifyOS = 14,
    kRestarting = 15,
    kWaitingForOS = 16,
  };

  // Registers itself with the port, which it does not own.
  CUpdateEngine(IProgress* progress, CPort* port);
  ~CUpdateEngine() override;

  // The start-up check of the built-in image; shows its version.
  bool CheckImage(const uint8_t* data, uint32_t size);
  // The Update button: true when the update has started.
  bool StartUpdate(const uint8_t* data, uint32_t size);
  // The one way out of Failed, for a user who tries again: the drum is read
  // anew once its ports are (re)opened and OnConnect comes, and an update
  // that had failed starts again, with this image, as soon as the drum has
  // answered. False, and nothing changes, unless the engine has failed.
  bool TryAgain(const uint8_t* data, uint32_t size);
  // Tried again, the update starts once the drum has answered.
  bool ResumesUpdate() const { return resumeData_ != nullptr; }
  // False only in Idle and Failed.
  bool IsBusy() const { return state_ != kIdle && state_ != kFailed; }
  int GetState() const { return state_; }
  // The drum's ports are worth opening again: the engine has not given up.
  bool WantsDrum() const { return state_ != kFailed; }
  // "Idle", "CheckUpdateMode", ...: the state's name without its k.
  static const char* StateName(int state);

  // "v1.24"; an odd version adds its build: "v1.25, build 7".
  static wxString FormatVersion(uint16_t version, uint16_t build);

  // What the update has done, told as facts beside the texts; its end is
  // the phase kDone or kFailed. Not owned, may be null.
  void SetObserver(Drovik::IUpdateObserver* observer) { report_.SetObserver(observer); }
  const Drovik::UpdateFacts& Facts() const { return report_.Facts(); }

  void OnConnect() override { DeviceConnected(); }
  void OnDisconnect() override { DeviceDisconnected(); }
  void OnError(uint32_t code) override;

  void OnReqSetSerial(const Haln::Protocol::Ctrl::CReqSetSerial&) override {}
  void OnQryVersionSpec(const Haln::Protocol::Ctrl::CQryVersionSpec&) override {}
  void OnReqBoot(const Haln::Protocol::Ctrl::CReqBoot&) override {}
  void OnReqReboot(const Haln::Protocol::Ctrl::CReqReboot&) override {}
  void OnQryProtocol(const Haln::Protocol::Ctrl::CQryProtocol&) override {}
  void OnQryVersion(const Haln::Protocol::Ctrl::CQryVersion&) override {}
  void OnAckSetSerial(const Haln::Protocol::Ctrl::CAckSetSerial&) override {}
  void OnRpyVersionSpec(const Haln::Protocol::Ctrl::CRpyVersionSpec& message) override;
  void OnRpyProtocol(const Haln::Protocol::Ctrl::CRpyProtocol& message) override;
  void OnRpyVersion(const Haln::Protocol::Ctrl::CRpyVersion& message) override;

  virtual void DeviceConnected();
  virtual void DeviceDisconnected();
  // The drum's ports have vanished from the MIDI system, or are back (and
  // open again); from whoever watches them.
  void OnDeviceGone();
  void OnDeviceBack();
  // Opens the drum's ports anew; false when they are not there. A restart
  // may leave the ports open before it dead even when the gap was too short
  // to be seen, so the engine calls this before asking a restarted drum.
  using Reopen = std::function<bool()>;
  void SetReopen(Reopen reopen) { reopen_ = std::move(reopen); }

  void ITProtocolFinished(bool done) override;

  void OnTimeout() override;

 private:
  bool Prepare();
  // Every state change goes through here, so that a trace sees it.
  void SetState(int state);
  // Sends a question and waits for its reply in state, under the control time-out.
  void Ask(int state, Haln::Port::CMsgBase&& query);
  // Asks a restarted drum its mode and waits in state; asked again while
  // the reboot's window lasts.
  void AskRestarted(int state);
  void AskAgain();
  // A reply that the state does not await: noted in the trace, nothing more.
  void Ignore(uint32_t type);
  void ModeKnown(const Haln::Protocol::Ctrl::CRpyVersion& message);
  void CheckUpdateMode(const Haln::Protocol::Ctrl::CRpyVersion& message);
  void VerifyOS(const Haln::Protocol::Ctrl::CRpyVersion& message);
  void RequestReboot(uint32_t mode, int windowMs);
  // Failed is entered and the driver stopped before anyone hears of it; an
  // empty text shows nothing. The first failure named stands: the driver's,
  // when it failed first.
  void Fail(Drovik::UpdateFailure failure, const wxString& text);
  bool AwaitsRestart() const;
  long WindowLeft() const;
  void Pause();
  void AfterPause();
  void AwaitReturn();
  const char* DeviceName() const { return port_->GetDevice().GetName(); }

  bool display_ = false;
  uint16_t osVersion_ = 0;
  uint16_t osBuild_ = 0;
  uint16_t bootVersion_ = 0;
  uint16_t bootBuild_ = 0;
  bool bootKnown_ = false;
  int state_ = kFailed;
  IProgress* progress_;
  std::unique_ptr<CImageHeader> image_;
  CPort* port_;
  std::unique_ptr<CITProtocol> driver_;
  int rebootAttempts_ = 0;
  uint16_t expectedBuild_ = 0;
  uint16_t expectedVersion_ = 0;
  uint32_t sendSize_ = 0;
  std::unique_ptr<uint8_t[]> sendStorage_;
  bool pausing_ = false;       // the time-out is the pause after a reboot request
  bool devicePresent_ = true;  // the drum's ports are listed
  bool osAsked_ = false;       // the new OS has been asked for its version
  bool updating_ = false;      // an update has started and not yet been verified
  // The image of an update tried again, started once the drum is read.
  const uint8_t* resumeData_ = nullptr;
  uint32_t resumeSize_ = 0;
  Reopen reopen_;
  Drovik::CUpdateReport report_;
  // The last reboot request, and how long from it the drum has to answer.
  std::chrono::steady_clock::time_point rebootRequested_;
  std::chrono::milliseconds window_{0};
};
