// A private JACK server for a test: jackd on the dummy backend under a unique
// name, in synchronous mode, stopped by its own pid. While it lives, JACK
// clients of this process (RtMidi's among them) connect to it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "midi/driver/midi_driver.h"

namespace Drovik::Test {

class CJackServer {
 public:
  // Synchronous mode: the asynchronous dummy server drops MIDI events under
  // load, which would make a lost frame the server's fault, not ours. Tests
  // use 256 frames a period: at 64 a busy machine still makes it lose one.
  explicit CJackServer(int period = 256, int rate = 48000);
  ~CJackServer();
  CJackServer(const CJackServer&) = delete;
  CJackServer& operator=(const CJackServer&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Name() const { return name_; }
  double PeriodSeconds() const { return static_cast<double>(period_) / rate_; }
  std::string Log() const;

 private:
  bool WaitUntilAccepting();

  std::string name_;
  std::string logPath_;
  int period_;
  int rate_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// An RtMidi JACK driver; with published set, its device lists end with a
// device that publishes ports of that name.
std::shared_ptr<Efra::MIDI::Driver::IDriver> JackDriver(const std::string& clientName,
                                                        const std::string& published = "");
// The full JACK name ("client:port") of port in a device list, or empty.
std::string PortNamed(const std::vector<std::string>& names, const std::string& port);

}  // namespace Drovik::Test
