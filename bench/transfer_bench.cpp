// The whole transfer of the built-in image: the real port, driver and
// protocols against the simulated drum, in process with no link delay, and
// over a JACK server against drovik-sim. The pause the drum needs after
// erasing is left out: what is measured is the host and the link.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "bench/loop_run.h"
#include "image/bin_resource.h"
#include "midi/midi_stream.h"
#include "protocol/timing.h"
#include "sim/virtual_drum.h"
#include "tests/support/child_process.h"
#include "tests/support/event_recorder.h"
#include "tests/support/jack_server.h"
#include "tests/support/progress_recorder.h"
#include "tests/support/scaled_timings.h"
#include "update/it_protocol.h"

namespace {

using namespace Efra::MIDI;

Drovik::Timing WithoutPauses() {
  Drovik::Timing timing;
  timing.erasePauseMs = 0;
  timing.rebootPauseMs = 0;
  return timing;
}

// The loop runs until the driver reports, success or failure: nothing polls.
class CFinish : public IITFinish {
 public:
  explicit CFinish(Drovik::Bench::CLoopRun& loop) : loop_(loop) {}
  void ITProtocolFinished(bool isDone) override {
    done = isDone ? 1 : -1;
    loop_.End();
  }
  int done = 0;

 private:
  Drovik::Bench::CLoopRun& loop_;
};

// Runs one transfer of the built-in image through port; false, with the
// driver's last word in why, when it failed.
bool Transfer(CPort& port, uint32_t& blocks, std::string& why) {
  static const CBinResource image;
  const CImageHeader header(image.GetData(), image.GetSize());
  Drovik::Test::CProgressRecorder progress;
  Drovik::Bench::CLoopRun loop;
  CFinish finish(loop);
  uint8_t storage[128];
  CITProtocol driver(&port, &finish, &progress, storage, sizeof storage, true);
  port.Register(&driver);
  driver.StartTransfer(header);
  loop.Run(std::chrono::minutes(5));
  blocks = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    if (!header.IsUsed(static_cast<int>(i))) continue;
    const uint32_t size = header.GetSize(header.GetType(static_cast<int>(i)));
    blocks += (size + driver.GetBlockSize() - 1) / driver.GetBlockSize();
  }
  why = "the transfer failed: " + progress.LastMessage();
  return finish.done == 1;
}

double CpuSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Every thread of the process: in process the drum's are counted with the host's.
double ProcessWakes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_nvcsw);
}

// Transfers the image once an iteration; the counters are per block.
void TimeTransfers(benchmark::State& state, CPort& port) {
  double seconds = 0, cpu = 0, wakes = 0;
  uint32_t blocks = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const double wakesStart = ProcessWakes();
    std::string why;
    if (!Transfer(port, blocks, why)) state.SkipWithError(why.c_str());
    cpu += CpuSeconds() - cpuStart;
    wakes += ProcessWakes() - wakesStart;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double total = static_cast<double>(blocks) * static_cast<double>(state.iterations());
  state.counters["blocks_per_second"] = total / seconds;
  state.counters["cpu_us_per_block"] = cpu * 1e6 / total;
  state.counters["wakes_per_block"] = wakes / total;
}

void BM_TransferInProcess(benchmark::State& state) {
  const Drovik::Test::CScaledTimings timings(WithoutPauses());
  auto driver = std::make_shared<Driver::CVirtualDriver>();
  Drovik::Sim::CSimSettings settings;
  settings.mode = 4;
  // One drum for every run: erasing makes its flash writable again.
  Drovik::Sim::CVirtualDrum drum(*driver, settings);
  Driver::UseDriver(driver);
  CPort port;
  port.SetStream(
      CreateStream({Drovik::Sim::kSimulatorName, Drovik::Sim::kSimulatorName}, &port, -1));
  TimeTransfers(state, port);
  if (!drum.Instrument().Summary().holdsImage) state.SkipWithError("the flash is wrong");
  port.SetStream(nullptr);
  Driver::UseDriver(nullptr);
}
BENCHMARK(BM_TransferInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TransferOverJack(benchmark::State& state) {
  const Drovik::Test::CScaledTimings timings(WithoutPauses());
  Drovik::Test::CJackServer server(static_cast<int>(state.range(0)));
  if (!server.Ready()) return state.SkipWithError("jackd did not start");
  Drovik::Test::CChildProcess sim(DROVIK_SIM_PATH, {"--api", "jack", "--mode", "4", "--quiet"});
  Driver::UseDriver(Drovik::Test::JackDriver("drovik-bench-host"));
  std::string in, out;
  Drovik::Test::PumpUntil([&] {
    in = Drovik::Test::PortNamed(Driver::CurrentDriver().InputNames(), Drovik::Sim::kSimulatorName);
    out =
        Drovik::Test::PortNamed(Driver::CurrentDriver().OutputNames(), Drovik::Sim::kSimulatorName);
    return !in.empty() && !out.empty();
  });
  CPort port;
  port.SetStream(CreateStream({in, out}, &port, -1));
  TimeTransfers(state, port);
  const double perPeriod = 1.0 / server.PeriodSeconds();
  state.counters["ratio_to_one_block_per_period"] =
      state.counters["blocks_per_second"].value / perPeriod;
  port.SetStream(nullptr);
  Driver::UseDriver(nullptr);
}
BENCHMARK(BM_TransferOverJack)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
