// Host cost per frame: the checksum, building a full image data frame (coding,
// checksum, framing), receiving and dispatching one acknowledgement, and the
// kept trace's line for a full frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "port/crc16.h"
#include "protocol/it/it_messages.h"
#include "tests/support/frames.h"
#include "tests/support/protocol_sinks.h"
#include "trace/trace_writer.h"

namespace {

using namespace Haln::Port;
using Drovik::Test::CSinkPort;

void BM_Crc16OfAFullFrame(benchmark::State& state) {
  std::vector<uint8_t> bytes(126);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i & 0x7F);
  for (auto _ : state) benchmark::DoNotOptimize(Crc16(bytes.data(), bytes.size()));
}
BENCHMARK(BM_Crc16OfAFullFrame);

void BM_BuildDataFrame(benchmark::State& state) {
  CSinkPort sinks;
  uint8_t chunk[99];
  for (size_t i = 0; i < sizeof chunk; ++i) chunk[i] = static_cast<uint8_t>(i * 37);
  uint8_t storage[128];
  for (auto _ : state) {
    Haln::Protocol::IT::CReqXfrData data(&sinks.IT());
    data.length = sizeof chunk;
    data.data = chunk;
    CMsgBuffer buffer(storage, sizeof storage * 8);
    benchmark::DoNotOptimize(data.Encode(buffer));
    benchmark::ClobberMemory();
  }
  CMsgBuffer check(storage, sizeof storage * 8);
  Haln::Protocol::IT::CReqXfrData data(&sinks.IT());
  data.length = sizeof chunk;
  data.data = chunk;
  if (data.Encode(check) != 128) state.SkipWithError("a full data frame is not 128 bytes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 99);
}
BENCHMARK(BM_BuildDataFrame);

void BM_ReceiveAcknowledgement(benchmark::State& state) {
  CSinkPort sinks;
  auto frame = Drovik::Test::MakeFrame(2, 1, Haln::Protocol::IT::kAckXfrData, {0, 0, 0});
  for (auto _ : state) {
    CMsgBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size() * 8));
    benchmark::DoNotOptimize(sinks.Port().Receive(buffer));
  }
}
BENCHMARK(BM_ReceiveAcknowledgement);

// A full data frame as the port sends it, so that its name is checked and
// looked up as for the real thing.
std::vector<uint8_t> FullDataFrame() {
  CSinkPort sinks;
  uint8_t chunk[99];
  for (size_t i = 0; i < sizeof chunk; ++i) chunk[i] = static_cast<uint8_t>(i * 37);
  Haln::Protocol::IT::CReqXfrData data(&sinks.IT());
  data.length = sizeof chunk;
  data.data = chunk;
  return Drovik::Test::Encoded(data);
}

// The line alone, as a new string each time.
void BM_TraceLineOfAFullFrame(benchmark::State& state) {
  const std::vector<uint8_t> frame = FullDataFrame();
  for (auto _ : state)
    benchmark::DoNotOptimize(Drovik::TraceLine(1234.5, true, frame.data(), frame.size()));
}
BENCHMARK(BM_TraceLineOfAFullFrame);

// What the port pays for each frame it sends or receives while a trace is
// kept: the line and its way to the file. /dev/null takes the file's place,
// so that the figure is the writer's own and not the disk's.
void BM_TraceAFullFrame(benchmark::State& state) {
  const std::vector<uint8_t> frame = FullDataFrame();
  if (frame.size() != 128) state.SkipWithError("a full data frame is not 128 bytes");
  Drovik::CTraceWriter trace("/dev/null");
  if (!trace.IsOk()) state.SkipWithError("/dev/null cannot be written");
  for (auto _ : state) trace.Write(true, frame.data(), frame.size());
}
BENCHMARK(BM_TraceAFullFrame);

}  // namespace

BENCHMARK_MAIN();
