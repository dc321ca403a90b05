#include "bench/update_run.h"

#include "midi/midi_stream.h"
#include "port/wire.h"
#include "protocol/it/it_messages.h"
#include "protocol/timing.h"

namespace Drovik::Bench {
namespace {

using Efra::MIDI::Driver::LinkCount;
using Efra::MIDI::Driver::LinkModel;
using Efra::MIDI::Driver::LinkTraffic;

// Where a frame names its protocol and its message type.
constexpr size_t kProtocolAt = 4;
constexpr size_t kTypeAt = 6;

const char kDone[] = "Update completed successfully.";

LinkCount Minus(const LinkCount& after, const LinkCount& before) {
  return {after.messages - before.messages,
          after.bytes - before.bytes,
          {after.punctuality.late - before.punctuality.late,
           after.punctuality.delivering - before.punctuality.delivering}};
}

bool Same(const LinkCount& a, const LinkCount& b) {
  return a.messages == b.messages && a.bytes == b.bytes;
}

}  // namespace

// Threads are grouped by where they were born: the drum's own with the drum,
// the link's two at the model's choice (named by the way they carry), the
// host's MIDI ports with the stream.
CUpdateRun::CUpdateRun(LinkModel model, std::vector<uint8_t> image)
    : model_(model), image_(std::move(image)) {
  driver_ = std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
  Efra::MIDI::Driver::UseDriver(driver_);
  ThreadIds before = LiveThreads();
  drum_ = std::make_unique<Sim::CVirtualDrum>(*driver_, Sim::CSimSettings{}, image_.data(),
                                              static_cast<uint32_t>(image_.size()));
  ThreadIds after = LiveThreads();
  clock_.Add("drum", Born(before, after));
  drum_->Device().SetLinkModel(model_);
  before = after;
  after = LiveThreads();
  for (const pid_t thread : Born(before, after)) {
    clock_.Add(ThreadName(thread) == "link from host" ? "drum" : "link", {thread});
  }
  port_.SetTrace([this](bool out, const uint8_t* data, size_t size) { OnFrame(out, data, size); });
  port_.SetStateTrace(
      [this](const char* machine, int, const char* name) { OnState(machine, name); });
  before = after;
  port_.SetStream(Efra::MIDI::CreateStream({Sim::kSimulatorName, Sim::kSimulatorName}, &port_, -1));
  after = LiveThreads();
  clock_.Add("host ports", Born(before, after));
  clock_.Add("host loop", {ThisThread()});
  engine_ = std::make_unique<CUpdateEngine>(&progress_, &port_);
}

CUpdateRun::~CUpdateRun() {
  engine_.reset();
  port_.SetStream(nullptr);
  drum_.reset();
  Efra::MIDI::Driver::UseDriver(nullptr);
}

UpdateFigures CUpdateRun::Measure() {
  UpdateFigures figures;
  const uint32_t size = static_cast<uint32_t>(image_.size());
  if (!engine_->CheckImage(image_.data(), size)) {
    figures.failure = "the image does not validate";
    return figures;
  }
  engine_->OnConnect();
  if (!RunUntilIdle(std::chrono::minutes(1))) {
    figures.failure = "the drum's versions did not come: " + progress_.last;
    return figures;
  }
  const LinkTraffic before = drum_->Device().Traffic();
  blocks_ = 0;
  recording_ = true;
  clock_.Start();
  const auto start = std::chrono::steady_clock::now();
  const bool started = engine_->StartUpdate(image_.data(), size);
  const bool ended = started && RunUntilIdle(std::chrono::minutes(20));
  if (!ended) end_ = std::chrono::steady_clock::now();
  clock_.Stop();
  recording_ = false;
  figures = Figures(before);
  figures.wall = end_ - start;
  if (!ended || progress_.last != kDone || !drum_->Instrument().Summary().holdsImage) {
    figures.failure = "the update failed: " + progress_.last;
  }
  return figures;
}

// The host's own messages, as the port sends and receives them, are what the
// floor is worked out from; the link's counts are held against them.
UpdateFigures CUpdateRun::Figures(const LinkTraffic& before) {
  UpdateFigures figures;
  const LinkTraffic after = drum_->Device().Traffic();
  figures.crossed = {Minus(after.toHost, before.toHost), Minus(after.fromHost, before.fromHost)};
  const LinkTraffic logged = log_.Traffic();
  if (!Same(logged.toHost, figures.crossed.toHost) ||
      !Same(logged.fromHost, figures.crossed.fromHost)) {
    figures.failure = "the host saw other messages than crossed the link";
  }
  figures.floor = log_.Floor(model_);
  figures.pauses = log_.Pauses();
  figures.blocks = blocks_;
  figures.hostLoopCpu = clock_.Spent("host loop");
  figures.hostPortsCpu = clock_.Spent("host ports");
  figures.drumCpu = clock_.Spent("drum");
  figures.linkCpu = clock_.Spent("link");
  return figures;
}

bool CUpdateRun::RunUntilIdle(std::chrono::milliseconds limit) {
  awaitingIdle_ = true;
  const bool ended = loop_.Run(limit);
  awaitingIdle_ = false;
  return ended && engine_->GetState() == CUpdateEngine::kIdle;
}

void CUpdateRun::OnFrame(bool out, const uint8_t* data, size_t size) {
  if (!recording_) return;
  if (!out) return log_.Received(data, size);
  log_.Sent(data, size);
  if (size > kTypeAt && data[kProtocolAt] == Haln::Port::kITProtocol &&
      data[kTypeAt] == Haln::Protocol::IT::kReqXfrData) {
    ++blocks_;
  }
}

// The engine pauses for the drum's restart as it enters either wait; the
// driver pauses after the last erase, before it sends anything more, and
// leaves the erase state only after that.
void CUpdateRun::OnState(const char* machine, const char* name) {
  const std::string state = name;
  if (std::string(machine) == "driver") {
    if (recording_ && driverState_ == "AwaitErase" && state != "Failed") {
      log_.PauseAfterLastAnswer(std::chrono::milliseconds(Timings().erasePauseMs));
    }
    driverState_ = state;
    return;
  }
  if (recording_ && (state == "RebootingToUpdate" || state == "WaitingForOS")) {
    log_.PauseNow(std::chrono::milliseconds(Timings().rebootPauseMs));
  }
  if (awaitingIdle_ && (state == "Idle" || state == "Failed")) {
    end_ = std::chrono::steady_clock::now();
    loop_.End();
  }
}

}  // namespace Drovik::Bench
