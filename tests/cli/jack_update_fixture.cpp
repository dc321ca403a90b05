/*
 * Starts drovik-sim as a child process on the test's own JACK server, learns its full port names
 * through a JACK driver that is in use only while looking, then launches drovik-update on those
 * ports with a trace file of its own. StartDrum has to come before StartUpdate or StartUpdateWith,
 * because those pass the in_ and out_ names it finds. UpdateAcrossLateCycles repeats that pair of
 * steps, at most three times. TearDown leaves no driver in use and deletes the trace.
 */
#include "tests/cli/jack_update_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>

#include "midi/driver/midi_driver.h"
#include "tests/support/event_recorder.h"

namespace Drovik::Test {

namespace Driver = Efra::MIDI::Driver;

namespace {

// The name that PortNamed looks for among the listed inputs and outputs.
const char kDrumName[] = "Vantor Drovik Simulator";

}  // namespace

// The process id in the path keeps test programs that run at the same time from writing one trace
// file.
DrovikUpdateOnJack::DrovikUpdateOnJack()
    : trace_("/tmp/drovik-update-jack-trace-" + std::to_string(getpid()) + ".txt") {}

void DrovikUpdateOnJack::TearDown() {
  Driver::UseDriver(nullptr);
  std::remove(trace_.c_str());
}

void DrovikUpdateOnJack::StartDrum(std::vector<std::string> args) {
  ASSERT_TRUE(server_.Ready()) << server_.Log();
  // These options go first, so the caller's drum arguments follow them.
  args.insert(args.begin(), {"--api", "jack", "--quiet"});
  drum_ = std::make_unique<CChildProcess>(DROVIK_SIM_PATH, args);
  ASSERT_TRUE(drum_->Started());
  AwaitDrumPorts();
}

void DrovikUpdateOnJack::AwaitDrumPorts() {
  Driver::UseDriver(JackDriver("drovik-update-test"));
  const bool listed = PumpUntil([&] {
    in_ = PortNamed(Driver::CurrentDriver().InputNames(), kDrumName);
    out_ = PortNamed(Driver::CurrentDriver().OutputNames(), kDrumName);
    return !in_.empty() && !out_.empty();
  });
  Driver::UseDriver(nullptr);
  // The assertion comes after the driver is dropped, so a failure here still leaves no driver in
  // use.
  ASSERT_TRUE(listed) << drum_->Output();
}

std::unique_ptr<CUpdaterProcess> DrovikUpdateOnJack::UpdateAcrossLateCycles(
    const std::vector<std::string>& drumArgs, const std::vector<std::string>& environment,
    int seconds, int& status, std::string& failures) {
  std::unique_ptr<CUpdaterProcess> update;
  for (int attempt = 1;; ++attempt) {
    // A retry begins with a fresh drum, so the last run's state is gone.
    if (attempt > 1) drum_->Stop();
    StartDrum(drumArgs);
    // A fatal ASSERT inside StartDrum returns only from StartDrum, so the failure is checked here.
    // On a first attempt, update is still null.
    if (testing::Test::HasFatalFailure()) return update;
    // The search for "XRun" starts at this length, so only the part of the server log written
    // during this attempt counts.
    const size_t logged = server_.Log().size();
    update = StartUpdate(environment);
    status = update->Wait(seconds);
    if (status == 0 || attempt == 3) return update;
    const bool lateCycle = server_.Log().find("XRun", logged) != std::string::npos;
    const bool timedOut = update->Errors().find(kTimeoutText) != std::string::npos;
    if (!lateCycle || !timedOut) return update;
    // A run lost to a late cycle must not also have reported success.
    EXPECT_EQ(update->Output().find("Update completed successfully."), std::string::npos);
    failures += "attempt " + std::to_string(attempt) + ":\n" + TraceTail();
    testing::Test::RecordProperty("failed_attempts", attempt);
  }
}

std::unique_ptr<CUpdaterProcess> DrovikUpdateOnJack::StartUpdate(
    std::vector<std::string> environment, const std::string& program) {
  return StartUpdateWith({}, std::move(environment), program);
}

std::unique_ptr<CUpdaterProcess> DrovikUpdateOnJack::StartUpdateWith(
    std::vector<std::string> args, std::vector<std::string> environment,
    const std::string& program) {
  environment.insert(environment.begin(), "DROVIK_ALLOW_STAND_IN=1");
  environment.push_back("DROVIK_MIDI_API=jack");
  args.insert(args.end(), {"--in", in_, "--out", out_, "--trace", trace_});
  return std::make_unique<CUpdaterProcess>(args, environment, program);
}

std::unique_ptr<CUpdaterProcess> DrovikUpdateOnJack::StartUpdateFinding(
    std::vector<std::string> environment, const std::string& program) {
  // A configuration directory that does not exist leaves no saved ports to find.
  environment.insert(environment.begin(),
                     {"DROVIK_ALLOW_STAND_IN=1", "XDG_CONFIG_HOME=/nonexistent"});
  environment.push_back("DROVIK_MIDI_API=jack");
  return std::make_unique<CUpdaterProcess>(std::vector<std::string>{"--trace", trace_}, environment,
                                           program);
}

std::vector<std::string> DrovikUpdateOnJack::Trace() const {
  std::ifstream file(trace_);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string DrovikUpdateOnJack::TraceTail() const {
  const std::vector<std::string> lines = Trace();
  std::string text = "last frames:\n";
  // Keeps at most the last 12 lines, each cut to 120 characters. With 30 lines, the loop starts at
  // index 18.
  for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) {
    text += lines[i].substr(0, 120) + "\n";
  }
  return text;
}

}  // namespace Drovik::Test
