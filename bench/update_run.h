// One whole update as a user runs it, under measure: the engine with the real
// pauses, the port, the transfer driver and the in-process MIDI backend over
// a link of the chosen model, against the simulated drum.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/link_floor.h"
#include "bench/loop_run.h"
#include "bench/thread_cpu.h"
#include "midi/driver/virtual_driver.h"
#include "sim/virtual_drum.h"
#include "tests/support/scaled_timings.h"
#include "update/port.h"
#include "update/progress.h"
#include "update/update_engine.h"

namespace Drovik::Bench {

struct UpdateFigures {
  std::string failure;  // empty when the drum runs the new OS
  std::chrono::nanoseconds wall{0};
  std::chrono::nanoseconds floor{0};   // the link's own time plus the pauses
  std::chrono::nanoseconds pauses{0};  // the protocol's, as they happened
  uint64_t blocks = 0;                 // data requests sent
  // CPU time of the host: its event loop, running engine, protocols, port
  // and stream, and its MIDI port threads; of the drum: the link's thread
  // that hands it the host's messages, on which it answers, and its own
  // thread; and of the link's thread that hands the drum's answers on.
  ThreadTime hostLoopCpu;
  ThreadTime hostPortsCpu;
  ThreadTime drumCpu;
  ThreadTime linkCpu;
  Efra::MIDI::Driver::LinkTraffic crossed;  // what the link carried meanwhile
};

// The progress kept as little as a window keeps it: the last message.
class CLastMessage : public IProgress {
 public:
  void SetProgress(int) override {}
  void ShowMessage(const wxString& text) override { last = text.ToStdString(); }
  void SetStatus(const wxString&) override {}
  void SetVersionText(const wxString&) override {}
  void EnableUpdate(bool) override {}

  std::string last;
};

class CUpdateRun {
 public:
  // The drum runs its OS and holds image as the new one; the run keeps a copy.
  CUpdateRun(Efra::MIDI::Driver::LinkModel model, std::vector<uint8_t> image);
  ~CUpdateRun();
  CUpdateRun(const CUpdateRun&) = delete;
  CUpdateRun& operator=(const CUpdateRun&) = delete;

  // Connects, then measures one update from the Update button to the check
  // of the new OS.
  UpdateFigures Measure();

 private:
  void OnFrame(bool out, const uint8_t* data, size_t size);
  void OnState(const char* machine, const char* name);
  bool RunUntilIdle(std::chrono::milliseconds limit);
  UpdateFigures Figures(const Efra::MIDI::Driver::LinkTraffic& before);

  const Efra::MIDI::Driver::LinkModel model_;
  const std::vector<uint8_t> image_;
  // The real constants, whatever was in force before.
  const Test::CScaledTimings timings_{Timing{}};
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_;
  std::unique_ptr<Sim::CVirtualDrum> drum_;
  CLastMessage progress_;
  CPort port_;
  std::unique_ptr<CUpdateEngine> engine_;
  CThreadClock clock_;
  CLoopRun loop_;
  CExchangeLog log_;
  bool recording_ = false;
  bool awaitingIdle_ = false;
  std::string driverState_;
  uint64_t blocks_ = 0;
  std::chrono::steady_clock::time_point end_;
};

}  // namespace Drovik::Bench
