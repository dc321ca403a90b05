// The whole built-in update over a link that takes a real link's time, held
// against its floor: what the link itself needs for exactly the messages that
// crossed, in stop-and-wait order, plus the protocol's pauses as they
// happened (see link_floor.h). The host's CPU time per data block is counted
// apart from the simulated drum's and the link's, thread by thread.
//
// Over USB-MIDI the whole image takes about half a minute. Over a 5-pin
// cable it takes five and a half: BM_UpdateOverFivePin is meant to be asked
// for by name; BM_UpdateOverFivePinCut sends each section's first sixteenth,
// in under half a minute.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/cut_image.h"
#include "bench/update_run.h"
#include "image/bin_resource.h"

namespace {

using Drovik::Bench::CUpdateRun;
using Drovik::Bench::UpdateFigures;
using Efra::MIDI::Driver::LinkModel;

constexpr uint32_t kCutDivisor = 16;

double Seconds(std::chrono::nanoseconds time) {
  return std::chrono::duration<double>(time).count();
}

double MicrosecondsPer(std::chrono::nanoseconds time, uint64_t count) {
  return count == 0 ? 0 : Seconds(time) * 1e6 / static_cast<double>(count);
}

// The host's CPU: in all, on the event loop alone, and in its own code (not
// the kernel's, which puts its threads to sleep and wakes them), the last an
// estimate from the system's samples at each clock tick.
void ReportHost(benchmark::State& state, const UpdateFigures& figures) {
  const auto& loop = figures.hostLoopCpu;
  const auto& ports = figures.hostPortsCpu;
  state.counters["host_cpu_us_per_block"] = MicrosecondsPer(loop.all + ports.all, figures.blocks);
  state.counters["host_loop_cpu_us_per_block"] = MicrosecondsPer(loop.all, figures.blocks);
  state.counters["host_user_cpu_us_per_block"] =
      MicrosecondsPer(loop.user + ports.user, figures.blocks);
  const auto blocks = static_cast<double>(std::max<uint64_t>(1, figures.blocks));
  state.counters["host_loop_wakes_per_block"] = static_cast<double>(loop.wakes) / blocks;
  state.counters["host_ports_wakes_per_block"] = static_cast<double>(ports.wakes) / blocks;
}

// Where the time over the floor goes, per block: the link's threads waking
// late for each arrival (on a 5-pin cable a display message's lateness hides
// behind the data frame that follows it), and the drum answering on the
// thread that hands it each message. On a 5-pin cable the rest is the host's
// turn from an answer to its next request; over USB a turn shorter than what
// is left of a bus frame costs nothing.
void ReportExcess(benchmark::State& state, const UpdateFigures& figures) {
  const auto& toHost = figures.crossed.toHost.punctuality;
  const auto& fromHost = figures.crossed.fromHost.punctuality;
  state.counters["over_floor_us_per_block"] =
      MicrosecondsPer(figures.wall - figures.floor, figures.blocks);
  state.counters["link_late_us_per_block"] =
      MicrosecondsPer(toHost.late + fromHost.late, figures.blocks);
  state.counters["drum_answer_us_per_block"] = MicrosecondsPer(fromHost.delivering, figures.blocks);
}

void Report(benchmark::State& state, const UpdateFigures& figures) {
  state.counters["wall_s"] = Seconds(figures.wall);
  state.counters["floor_s"] = Seconds(figures.floor);
  state.counters["wall_over_floor"] = Seconds(figures.wall) / Seconds(figures.floor);
  state.counters["pauses_s"] = Seconds(figures.pauses);
  state.counters["blocks"] = static_cast<double>(figures.blocks);
  ReportHost(state, figures);
  ReportExcess(state, figures);
  state.counters["drum_cpu_us_per_block"] = MicrosecondsPer(figures.drumCpu.all, figures.blocks);
  state.counters["link_cpu_us_per_block"] = MicrosecondsPer(figures.linkCpu.all, figures.blocks);
  state.counters["sent_messages"] = static_cast<double>(figures.crossed.fromHost.messages);
  state.counters["sent_bytes"] = static_cast<double>(figures.crossed.fromHost.bytes);
  state.counters["received_messages"] = static_cast<double>(figures.crossed.toHost.messages);
  state.counters["received_bytes"] = static_cast<double>(figures.crossed.toHost.bytes);
}

void TimeUpdate(benchmark::State& state, LinkModel model, uint32_t divisor) {
  static const CBinResource builtIn;
  const uint8_t* data = builtIn.GetData();
  std::vector<uint8_t> image(data, data + builtIn.GetSize());
  if (divisor > 1) image = Drovik::Bench::CutImage(data, builtIn.GetSize(), divisor);
  CUpdateRun run(model, std::move(image));
  UpdateFigures figures;
  for (auto _ : state) {
    figures = run.Measure();
    state.SetIterationTime(Seconds(figures.wall));
  }
  if (!figures.failure.empty()) return state.SkipWithError(figures.failure.c_str());
  Report(state, figures);
}

void BM_UpdateOverUsb(benchmark::State& state) {
  TimeUpdate(state, LinkModel::kUsbFullSpeed, 1);
}
BENCHMARK(BM_UpdateOverUsb)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_UpdateOverFivePinCut(benchmark::State& state) {
  TimeUpdate(state, LinkModel::kFivePin, kCutDivisor);
}
BENCHMARK(BM_UpdateOverFivePinCut)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_UpdateOverFivePin(benchmark::State& state) {
  TimeUpdate(state, LinkModel::kFivePin, 1);
}
BENCHMARK(BM_UpdateOverFivePin)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
