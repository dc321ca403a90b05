// Lists a JACK server's MIDI ports through one client that is never
// activated: an active client's thread runs every period, and a client kept
// only to list ports would cost the update on every block.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

namespace Efra::MIDI::Driver {

class CJackLister {
 public:
  explicit CJackLister(std::string clientName) : clientName_(std::move(clientName)) {}
  ~CJackLister();
  CJackLister(const CJackLister&) = delete;
  CJackLister& operator=(const CJackLister&) = delete;

  // Full port names ("client:port") in the server's order: the ports a host
  // reads from for inputs, those it writes to for outputs. False, with none,
  // when no server answers.
  bool Names(bool inputs, std::vector<std::string>& names);

 private:
  bool Connect();
  void Disconnect();
  static void OnShutdown(void* self);

  const std::string clientName_;
  jack_client_t* client_ = nullptr;
  // Set on the server's thread when it goes: the client is then reopened.
  std::atomic<bool> shutDown_{false};
};

}  // namespace Efra::MIDI::Driver
