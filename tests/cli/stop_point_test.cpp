// What a signal does to an update, by how far it had gone, and the signals
// taken from the process rather than acted on by a handler.
#include "cli/stop_point.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "cli/stop_signals.h"
#include "update/update_engine.h"

namespace Drovik::Cli {
namespace {

TEST(StopPoint, FollowsTheEngineFromTheFirstQuestionToTheCheckOfTheNewOS) {
  const struct {
    bool updating;
    int state;
    StopPoint point;
  } cases[] = {
      {false, CUpdateEngine::kFailed, StopPoint::kUntouched},
      {false, CUpdateEngine::kQueryOSVersion, StopPoint::kUntouched},
      {false, CUpdateEngine::kQueryBootVersion, StopPoint::kUntouched},
      {false, CUpdateEngine::kIdle, StopPoint::kUntouched},
      {true, CUpdateEngine::kIdle, StopPoint::kBeforeWrite},
      {true, CUpdateEngine::kCheckUpdateMode, StopPoint::kBeforeWrite},
      {true, CUpdateEngine::kRebootRequested, StopPoint::kBeforeWrite},
      {true, CUpdateEngine::kRebootingToUpdate, StopPoint::kBeforeWrite},
      {true, CUpdateEngine::kQueryProtocols, StopPoint::kBeforeWrite},
      {true, CUpdateEngine::kCreatingDriver, StopPoint::kBeforeWrite},
      {true, CUpdateEngine::kTransferring, StopPoint::kWriting},
      {true, CUpdateEngine::kRestarting, StopPoint::kWritten},
      {true, CUpdateEngine::kWaitingForOS, StopPoint::kWritten},
      {true, CUpdateEngine::kVerifyOS, StopPoint::kWritten},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StopPointOf(c.updating, c.state), c.point)
        << CUpdateEngine::StateName(c.state) << (c.updating ? ", updating" : "");
  }
}

// Only a drum being written is worth a second Ctrl-C.
TEST(StopPoint, OnlyTheFirstCtrlCMidWriteLetsTheUpdateGoOn) {
  const struct {
    int signal;
    StopPoint point;
    bool warned;
    bool stops;
  } cases[] = {
      {SIGINT, StopPoint::kWriting, false, false},  {SIGINT, StopPoint::kWriting, true, true},
      {SIGTERM, StopPoint::kWriting, false, true},  {SIGHUP, StopPoint::kWriting, false, true},
      {SIGINT, StopPoint::kUntouched, false, true}, {SIGINT, StopPoint::kBeforeWrite, false, true},
      {SIGINT, StopPoint::kWritten, false, true},   {SIGTERM, StopPoint::kUntouched, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StopsAt(c.signal, c.point, c.warned), c.stops)
        << SignalName(c.signal) << " at " << static_cast<int>(c.point)
        << (c.warned ? ", warned" : "");
  }
}

TEST(StopPoint, TheLineSaysTheSignalWhereTheDrumIsAndTheRemedy) {
  EXPECT_EQ(StopLine(SIGTERM, StopPoint::kWriting),
            "drovik-update: stopped by SIGTERM mid-write; the drum is left in update mode without "
            "a working OS; run drovik-update again to finish.");
  EXPECT_EQ(StopLine(SIGINT, StopPoint::kUntouched),
            "drovik-update: stopped by SIGINT before the update began; the drum is untouched.");
  for (StopPoint point : {StopPoint::kBeforeWrite, StopPoint::kWriting, StopPoint::kWritten}) {
    const std::string facts = StopFacts(point);
    EXPECT_EQ(facts.find("; run drovik-update again to finish."),
              facts.size() - std::string("; run drovik-update again to finish.").size())
        << facts;
  }
}

// The exit status a shell gives a program killed by the signal.
TEST(StopSignals, EndWithTheShellsStatusForTheSignal) {
  EXPECT_EQ(StopStatus(SIGINT), 130);
  EXPECT_EQ(StopStatus(SIGTERM), 143);
  EXPECT_EQ(StopStatus(SIGHUP), 129);
}

// Blocked and queued: nothing is cut short, and each is taken in turn; a
// closed output's SIGPIPE is ignored.
TEST(StopSignals, AreTakenOneByOneAndSigpipeIsIgnored) {
  CStopSignals signals;
  EXPECT_EQ(signals.Take(), 0);
  kill(getpid(), SIGHUP);
  kill(getpid(), SIGPIPE);
  EXPECT_EQ(signals.Take(), SIGHUP);
  EXPECT_EQ(signals.Take(), 0);
  kill(getpid(), SIGTERM);
  EXPECT_EQ(signals.Take(), SIGTERM);
}

}  // namespace
}  // namespace Drovik::Cli
