// The simulated Vantor Drovik: the instrument's side of the control,
// image-transfer and display protocols over a flash model, with switchable
// faults. Frames from the host may be handed in from any thread; its restarts
// run on a thread of its own.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/driver/callback_thread.h"
#include "sim/conversation.h"
#include "sim/flash_model.h"
#include "sim/sim_control.h"
#include "sim/sim_display.h"
#include "sim/sim_port.h"
#include "sim/sim_settings.h"
#include "sim/sim_transfer.h"
#include "image/image_header.h"

namespace Drovik::Sim {

struct CSimSummary {
  uint64_t framesReceived = 0;
  uint64_t framesSent = 0;
  uint64_t bytesFlashed = 0;
  bool holdsImage = false;  // the flash holds exactly the image's sections
  uint32_t mode = 0;
  uint16_t osVersion = 0;
  uint16_t osBuild = 0;
};

class CSimInstrument {
 public:
  using Output = std::function<void(const std::vector<uint8_t>&)>;

  // image: the image whose sections an update should leave in the flash; null
  // for none. It must outlive the instrument. Output runs on the drum's thread.
  CSimInstrument(CSimSettings settings, const uint8_t* image, uint32_t imageSize, Output toHost);
  ~CSimInstrument();
  CSimInstrument(const CSimInstrument&) = delete;
  CSimInstrument& operator=(const CSimInstrument&) = delete;

  // A MIDI message from the host; any thread. The replies go out before it returns.
  void OnHostMessage(std::vector<uint8_t> message);
  // Receives what the drum's display shows whenever it changes; set before use.
  void SetDisplayListener(std::function<void(const std::string&)> listener);
  // Told each time the drum's ports go (a restart with vanishing ports, a power
  // cut), and for how long, on the thread that handles it and under the
  // drum's lock; set before use.
  void SetPortsGoneListener(std::function<void(std::chrono::milliseconds)> listener);

  const CConversation& Conversation() const { return conversation_; }
  CSimSummary Summary();

  // For the protocols, on the drum's thread.
  const CSimSettings& Settings() const { return settings_; }
  CConversation& Log() { return conversation_; }
  CFlashModel& Flash() { return flash_; }
  uint32_t Mode() const { return mode_; }
  // The OS in the flash, as the drum booted it.
  uint16_t OsVersion() const { return osVersion_; }
  uint16_t OsBuild() const { return osBuild_; }
  // What CRpyVersion says: the running OS, or the boot loader in update mode.
  uint16_t ReportedVersion() const;
  uint16_t ReportedBuild() const;
  uint32_t ReportedMode() const;
  void Reboot(uint32_t mode);
  void SectionWritten() { updated_ = true; }
  // After each image-transfer data frame acknowledged: the power may fail now.
  void DataAcknowledged();
  // An image-transfer acknowledgement's status, after the faults.
  uint16_t AckStatus(uint32_t ackType, uint16_t status);
  void ShowDisplay(const std::string& rendering);

 private:
  void Handle(const std::vector<uint8_t>& message);
  bool Matches(const std::vector<NthRequest>& faults, const RequestKey& key, uint32_t nth) const;
  void AnswerLater(const std::vector<uint8_t>& message, std::chrono::milliseconds delay);
  // Silent for down, its ports gone for gone (0: they stay), then in the mode.
  void Restart(uint32_t mode, uint32_t downMs, uint32_t goneMs);
  void FinishReboot(uint32_t mode);
  bool FlashHoldsImage() const;
  void Emit(std::vector<uint8_t> frame);
  void EmitNoise();
  void ClockTick();

  CSimSettings settings_;
  const uint8_t* image_;
  uint32_t imageSize_;
  CImageHeader header_;
  Output toHost_;
  std::function<void(const std::string&)> displayListener_;
  std::function<void(std::chrono::milliseconds)> portsGoneListener_;
  CConversation conversation_;
  CFlashModel flash_;
  uint32_t mode_;
  bool rebooting_ = false;
  bool updated_ = false;       // a section was written and closed since start-up
  bool osIncomplete_ = false;  // the power failed while an image was written
  uint32_t dataAcks_ = 0;
  uint16_t osVersion_;
  uint16_t osBuild_;
  std::map<RequestKey, uint32_t> requests_;
  std::map<uint32_t, uint32_t> acks_;
  uint64_t framesReceived_ = 0;
  uint64_t framesSent_ = 0;
  CSimPort port_;
  CSimControl control_;
  CSimTransfer transfer_;
  CSimDisplay display_;
  std::chrono::steady_clock::time_point nextClock_;
  std::chrono::steady_clock::time_point nextSensing_;
  std::mutex mutex_;                            // everything above, between messages and restarts
  Efra::MIDI::Driver::CCallbackThread thread_;  // last: stopped before the rest goes
};

}  // namespace Drovik::Sim
