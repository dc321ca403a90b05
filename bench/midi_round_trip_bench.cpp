// Stop-and-wait round trips between two streams: a 128-byte frame out, a
// 12-byte reply back, every thread hop and event post included. Events are
// processed by a real event loop, as in the programs.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <memory>

#include "midi/driver/virtual_driver.h"
#include "tests/support/event_recorder.h"
#include "tests/support/jack_server.h"
#include "tests/support/round_trip.h"
#include "tests/support/virtual_peer.h"

namespace {

using namespace Efra::MIDI;
using Drovik::Test::CCableEndpoint;
using Drovik::Test::CJackServer;
using Drovik::Test::CRoundTrips;
using Drovik::Test::JackDriver;
using Drovik::Test::PortNamed;

// Round trips per benchmark iteration; the items processed and the per-trip figures are multiplied
// or divided by it.
constexpr int kTripsPerRun = 200;

// Runs the loop until the round trips are done; false when they stalled.
bool RunTrips(CRoundTrips& trips, wxEventLoopBase& loop) {
  // The loop returns once the trips report they are finished; the result then checks that they did
  // finish and saw no faults.
  trips.onFinished = [&loop] { loop.Exit(); };
  trips.Start(kTripsPerRun);
  loop.Run();
  return trips.Finished() && trips.Faults() == 0;
}

void BM_VirtualRoundTrip(benchmark::State& state) {
  auto driver = std::make_shared<Driver::CVirtualDriver>();
  auto a = driver->AddDevice("A");
  auto b = driver->AddDevice("B");
  // Each endpoint hands what its device sends to the other device, so A and B are cabled to each
  // other.
  CCableEndpoint aToB(b), bToA(a);
  a->SetEndpoint(&aToB);
  b->SetEndpoint(&bToA);
  // The virtual driver is made current before the trips open their ports by name, and cleared at
  // the end so later benchmarks start without it.
  Driver::UseDriver(driver);
  CRoundTrips trips;
  trips.Open({"A", "A"}, {"B", "B"});
  for (auto _ : state) {
    if (!RunTrips(trips, Drovik::Test::TestLoop())) state.SkipWithError("round trips failed");
  }
  state.SetItemsProcessed(state.iterations() * kTripsPerRun);
  state.SetLabel("items/s = round trips per second");
  Driver::UseDriver(nullptr);
}
BENCHMARK(BM_VirtualRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JackRoundTrip(benchmark::State& state) {
  CJackServer server(static_cast<int>(state.range(0)));
  if (!server.Ready()) {
    state.SkipWithError("jackd did not start");
    return;
  }
  CRoundTrips trips;
  // The peer's ports are opened under one JACK client name and the host's under another, so the
  // host finds the peer's ports among its driver's names.
  Driver::UseDriver(JackDriver("drovik-bench-peer", "drovik-peer"));
  trips.OpenPeer({"drovik-peer", "drovik-peer"});
  Driver::UseDriver(JackDriver("drovik-bench-host"));
  trips.OpenHost({PortNamed(Driver::CurrentDriver().InputNames(), "drovik-peer"),
                  PortNamed(Driver::CurrentDriver().OutputNames(), "drovik-peer")});
  if (!trips.Opened()) {
    state.SkipWithError("could not open the JACK ports");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!RunTrips(trips, Drovik::Test::TestLoop())) state.SkipWithError("round trips failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Mean seconds per trip over all iterations: 2 s across 5 iterations of 200 trips gives 2 ms,
  // also counted in server periods.
  const double trip = seconds / static_cast<double>(state.iterations() * kTripsPerRun);
  state.counters["periods_per_round_trip"] = trip / server.PeriodSeconds();
  state.counters["ms_per_round_trip"] = trip * 1000;
  state.SetItemsProcessed(state.iterations() * kTripsPerRun);
  Driver::UseDriver(nullptr);
}
BENCHMARK(BM_JackRoundTrip)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
