// The update engine with the driver, against the simulated drum.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "port/msg_buffer.h"
#include "tests/support/bytes.h"
#include "tests/support/event_recorder.h"
#include "tests/support/frames.h"
#include "tests/update/update_fixture.h"

namespace Drovik::Test {
namespace {

using Sim::CSimSettings;

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

size_t CountOf(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<size_t>(std::count(list.begin(), list.end(), item));
}

struct WholeUpdateCase {
  const char* name;
  void (*configure)(CSimSettings&);
  bool rebootsIntoUpdateMode;
  bool displayTexts;
  bool displayUsed;
};

class WholeUpdateTest : public UpdateTest, public testing::WithParamInterface<WholeUpdateCase> {};

TEST_P(WholeUpdateTest, TheWindowSeesEveryStepAndTheFlashHoldsTheImage) {
  const WholeUpdateCase& c = GetParam();
  CSimSettings settings;
  c.configure(settings);
  Connect(settings);
  EXPECT_EQ(progress_.calls[0], "SetVersionText v1.24");
  EXPECT_TRUE(Has(progress_.calls,
                  c.rebootsIntoUpdateMode
                      ? "SetStatus Your current OS is v1.20."
                      : "SetStatus The drum is waiting in update mode: press Update to finish "
                        "the update."))
      << "the drum's OS before the update, or the update it waits for";
  const int finishedBefore = facts_.Ended(UpdatePhase::kDone);
  const int failedBefore = facts_.Ended(UpdatePhase::kFailed);
  Update();

  std::vector<std::string> expected = kWholeUpdate;
  if (!c.rebootsIntoUpdateMode) expected.erase(expected.begin());
  EXPECT_EQ(progress_.Messages(), expected);
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  EXPECT_EQ(progress_.ProgressBefore("Sending update...", 0), 11) << "erasing done";
  EXPECT_EQ(progress_.ProgressBefore("Sending update...", 1), 99) << "data section starts";
  EXPECT_EQ(progress_.LastProgress(), 100);
  EXPECT_EQ(facts_.Ended(UpdatePhase::kDone), finishedBefore + 1);
  EXPECT_EQ(facts_.Ended(UpdatePhase::kFailed), failedBefore);

  const Sim::CSimSummary summary = Drum().Summary();
  EXPECT_TRUE(summary.holdsImage);
  EXPECT_EQ(summary.bytesFlashed, 652248u + 2u);
  EXPECT_EQ(summary.osVersion, 124);
  EXPECT_EQ(summary.osBuild, 134);
  const auto messages = Drum().Conversation().Messages();
  EXPECT_EQ(CountOf(messages, "UI CReqText") > 0, c.displayTexts);
  EXPECT_EQ(CountOf(messages, "UI CReqProgress") > 0, c.displayUsed);
  EXPECT_EQ(CountOf(messages, "CReqReboot"), c.rebootsIntoUpdateMode ? 2u : 1u);

  // The same update told as facts: the phases in order, and the figures at
  // their ends.
  std::vector<UpdatePhase> phases = {UpdatePhase::kRebooting, UpdatePhase::kErasing,
                                     UpdatePhase::kSending,   UpdatePhase::kRestarting,
                                     UpdatePhase::kVerifying, UpdatePhase::kDone};
  if (!c.rebootsIntoUpdateMode) phases.erase(phases.begin());
  EXPECT_EQ(facts_.Phases(), phases);
  const UpdateFacts& facts = engine_->Facts();
  ASSERT_TRUE(facts.image.has_value());
  EXPECT_EQ(*facts.image, (DrumVersion{124, 134}));
  ASSERT_TRUE(facts.before.has_value());
  if (c.rebootsIntoUpdateMode) {
    EXPECT_EQ(facts.before->os, (DrumVersion{120, 101}));
    EXPECT_EQ(facts.before->mode, 0u);
  } else {
    EXPECT_EQ(facts.before->mode, 4u);
  }
  EXPECT_EQ(facts.before->boot, (DrumVersion{105, 12}));
  ASSERT_TRUE(facts.after.has_value());
  EXPECT_EQ(*facts.after, (DrumVersion{124, 134}));
  EXPECT_EQ(facts.failure, UpdateFailure::kNone);
  EXPECT_EQ(facts.bytesTotal, 652248u + 2u);
  EXPECT_EQ(facts.bytesDone, facts.bytesTotal);
  EXPECT_EQ(facts.sectionCount, 2u);
  EXPECT_GT(facts.eraseTotal, 0u);
  EXPECT_EQ(facts.eraseDone, facts.eraseTotal);

  // Bytes and erase blocks only ever grow, one acknowledgement at a time, and
  // the sections are begun in order: the code erased and sent, then the data.
  uint64_t bytes = 0;
  uint32_t erased = 0;
  std::vector<std::pair<uint32_t, uint32_t>> sections;
  for (const CFactsRecorder::Told& told : facts_.told) {
    EXPECT_GE(told.facts.bytesDone, bytes);
    EXPECT_LE(told.facts.bytesDone - bytes, 112u) << "at most one block's bytes";
    EXPECT_LE(told.facts.eraseDone - erased, 1u);
    bytes = told.facts.bytesDone;
    erased = told.facts.eraseDone;
    if (told.what == UpdateFact::kSection)
      sections.push_back({told.facts.section, told.facts.memory});
  }
  const std::vector<std::pair<uint32_t, uint32_t>> order = {{0, 0}, {0, 0}, {1, 2}};
  EXPECT_EQ(sections, order);
}

INSTANTIATE_TEST_SUITE_P(
    Drums, WholeUpdateTest,
    testing::Values(WholeUpdateCase{"WithDisplayText", [](CSimSettings&) {}, true, true, true},
                    WholeUpdateCase{"DisplayWithoutTextItem",
                                    [](CSimSettings& s) {
                                      s.displayItems = {{1, 2, 16}};
                                    },
                                    true, false, true},
                    WholeUpdateCase{"WithoutDisplay",
                                    [](CSimSettings& s) { s.faults.displayVersion = 2; }, true,
                                    false, false},
                    WholeUpdateCase{"AlreadyInUpdateMode", [](CSimSettings& s) { s.mode = 4; },
                                    false, true, true},
                    // A display that falls silent is left behind, not waited for.
                    WholeUpdateCase{"DisplayNeverAnswersItsQuery",
                                    [](CSimSettings& s) { s.faults.displaySilentInfo = true; },
                                    true, false, false},
                    WholeUpdateCase{"DisplayNeverOpens",
                                    [](CSimSettings& s) { s.faults.displaySilentBegin = true; },
                                    true, false, false},
                    WholeUpdateCase{"DisplayNeverCloses",
                                    [](CSimSettings& s) { s.faults.displaySilentEnd = true; }, true,
                                    true, true},
                    WholeUpdateCase{"DisplayOfTenItems",
                                    [](CSimSettings& s) {
                                      s.displayItems.assign(10, {1, 1, 8});
                                      s.displayItems[0] = {0, 2, 16};
                                    },
                                    true, true, true}),
    [](const testing::TestParamInfo<WholeUpdateCase>& info) { return info.param.name; });

struct FailureCase {
  const char* name;
  void (*configure)(CSimSettings&);
  const char* text;  // the last message; empty when the failure shows none
  int state;
  UpdateFailure failure;
  UpdatePhase failedIn;  // the phase the facts told last before the failure
};

class UpdateFailureTest : public UpdateTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateFailureTest, EndsWithItsTextAndNeverAsASuccess) {
  const FailureCase& c = GetParam();
  CSimSettings settings;
  c.configure(settings);
  Connect(settings);
  const int finishedBefore = facts_.Ended(UpdatePhase::kDone);
  const int failedBefore = facts_.Ended(UpdatePhase::kFailed);
  ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  Settle();
  const auto messages = progress_.Messages();
  ASSERT_FALSE(messages.empty());
  if (*c.text != '\0') {
    EXPECT_EQ(messages.back(), c.text);
  }
  EXPECT_FALSE(Has(messages, "Update completed successfully."));
  EXPECT_EQ(engine_->GetState(), c.state);
  EXPECT_EQ(engine_->IsBusy(), c.state != CUpdateEngine::kFailed);
  EXPECT_EQ(facts_.Ended(UpdatePhase::kDone), finishedBefore);
  EXPECT_EQ(facts_.Ended(UpdatePhase::kFailed),
            failedBefore + (c.state == CUpdateEngine::kFailed ? 1 : 0));

  // The facts name the failure after its text, and where it came.
  const std::vector<UpdatePhase> phases = facts_.Phases();
  ASSERT_GE(phases.size(), 1u);
  EXPECT_EQ(phases.back(), UpdatePhase::kFailed);
  EXPECT_EQ(engine_->Facts().failure, c.failure);
  EXPECT_EQ(phases.size() >= 2 ? phases[phases.size() - 2] : UpdatePhase::kConnecting, c.failedIn);
  EXPECT_FALSE(engine_->Facts().failure != UpdateFailure::kWrongVersion &&
               engine_->Facts().failure != UpdateFailure::kNoOS &&
               engine_->Facts().after.has_value())
      << "only a drum that restarted told its version after";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateFailureTest,
    testing::Values(
        // The first CQryVersion asks the mode after connecting; the second starts the update.
        FailureCase{"NoReplyToTheVersionQuery",
                    [](CSimSettings& s) {
                      s.faults.noReply.push_back({{7, 0}, 2});
                    },
                    "ERROR: Timeout: No reply from drum. Please try again.", CUpdateEngine::kFailed,
                    UpdateFailure::kTimeout, UpdatePhase::kConnecting},
        FailureCase{"StillInItsOSAfterTheReboot",
                    [](CSimSettings& s) { s.faults.staysInNormalMode = true; },
                    "ERROR: Synth is still not in update mode after reboot.",
                    CUpdateEngine::kFailed, UpdateFailure::kNoUpdateMode, UpdatePhase::kRebooting},
        FailureCase{"NoImageTransferProtocol",
                    [](CSimSettings& s) { s.faults.noTransferProtocol = true; },
                    "ERROR: Instrument does not support IT-protocol.", CUpdateEngine::kFailed,
                    UpdateFailure::kNoTransferProtocol, UpdatePhase::kRebooting},
        FailureCase{"NotInItsOSAfterTheUpdate",
                    [](CSimSettings& s) { s.faults.modeAfterUpdate = 4; },
                    "ERROR: Instrument did not boot into OS after update.", CUpdateEngine::kFailed,
                    UpdateFailure::kNoOS, UpdatePhase::kVerifying},
        FailureCase{"AnotherVersionAfterTheUpdate",
                    [](CSimSettings& s) {
                      s.faults.versionAfterUpdate = 123;
                      s.faults.buildAfterUpdate = 5;
                    },
                    "ERROR: Update seems to have failed. Device has version 123, build 5",
                    CUpdateEngine::kFailed, UpdateFailure::kWrongVersion, UpdatePhase::kVerifying},
        FailureCase{"NoReplyToTheProtocolQuery",
                    [](CSimSettings& s) {
                      s.faults.noReply.push_back({{7, 2}, 1});
                    },
                    "ERROR: Timeout: No reply from drum. Please try again.", CUpdateEngine::kFailed,
                    UpdateFailure::kTimeout, UpdatePhase::kRebooting},
        // The driver says why the transfer stopped, and the engine fails with it.
        FailureCase{"ATransferThatStopsInTheDriver",
                    [](CSimSettings& s) {
                      s.faults.noReply.push_back({{2, 4}, 100});
                    },
                    "ERROR: Timeout: No reply from drum. Please try again.", CUpdateEngine::kFailed,
                    UpdateFailure::kTimeout, UpdatePhase::kSending},
        FailureCase{"AnErasureRefused",
                    [](CSimSettings& s) {
                      s.faults.ackStatus.push_back({9, 3, 1});
                    },
                    "ERROR: The drum could not erase its flash (status 1).", CUpdateEngine::kFailed,
                    UpdateFailure::kDrumRefused, UpdatePhase::kErasing},
        FailureCase{"ADataBlockRefused",
                    [](CSimSettings& s) {
                      s.faults.ackStatus.push_back({5, 40, 2});
                    },
                    "ERROR: The drum could not write the update (status 2).",
                    CUpdateEngine::kFailed, UpdateFailure::kDrumRefused, UpdatePhase::kSending},
        FailureCase{"ASectionRefused",
                    [](CSimSettings& s) {
                      s.faults.ackStatus.push_back({7, 1, 3});
                    },
                    "ERROR: The drum did not accept the update (status 3).", CUpdateEngine::kFailed,
                    UpdateFailure::kDrumRefused, UpdatePhase::kSending},
        FailureCase{"NoFlashDescribed", [](CSimSettings& s) { s.eraseBlockSize = 0; },
                    "ERROR: The drum reported an erase block size of 0.", CUpdateEngine::kFailed,
                    UpdateFailure::kDrumRefused, UpdatePhase::kRebooting}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

struct RetryCase {
  const char* name;
  void (*configure)(CSimSettings&);
  bool update;   // the failure came in an update, not while the drum was read
  bool resumes;  // trying again starts the update by itself
};

class TryAgainTest : public UpdateTest, public testing::WithParamInterface<RetryCase> {};

// Trying again is the one way out of Failed: the drum is read anew, and an
// update that failed starts again once it has answered; a failure while the
// drum was first read only reads it again.
TEST_P(TryAgainTest, ReadsTheDrumAndResumesAFailedUpdate) {
  const RetryCase& c = GetParam();
  CSimSettings settings;
  c.configure(settings);
  Connect(settings);
  if (c.update) Update();
  ASSERT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
  const int finishedBefore = facts_.Ended(UpdatePhase::kDone);

  ASSERT_TRUE(engine_->TryAgain(image_.GetData(), image_.GetSize()));
  EXPECT_EQ(engine_->ResumesUpdate(), c.resumes);
  EXPECT_FALSE(engine_->TryAgain(image_.GetData(), image_.GetSize())) << "only from Failed";
  progress_.calls.clear();
  engine_->OnConnect();
  Settle();
  if (c.resumes) {
    EXPECT_EQ(progress_.Messages().back(), "Update completed successfully.");
    EXPECT_EQ(facts_.Ended(UpdatePhase::kDone), finishedBefore + 1);
    EXPECT_TRUE(Drum().Summary().holdsImage);
    EXPECT_EQ(engine_->Facts().phase, UpdatePhase::kDone);
  } else {
    EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
    EXPECT_TRUE(Has(progress_.calls, "EnableUpdate 1"));
    EXPECT_FALSE(Drum().Summary().holdsImage);
    EXPECT_EQ(facts_.Ended(UpdatePhase::kDone), finishedBefore);
  }
  EXPECT_FALSE(engine_->ResumesUpdate());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TryAgainTest,
    testing::Values(RetryCase{"RefusedErase",
                              [](CSimSettings& s) {
                                s.faults.ackStatus.push_back({9, 2, 1});
                              },
                              true, true},
                    // The drum's first answer about its mode is lost: only the reading failed.
                    RetryCase{"NoModeAfterConnecting",
                              [](CSimSettings& s) {
                                s.faults.noReply.push_back({{7, 0}, 1});
                              },
                              false, false}),
    [](const testing::TestParamInfo<RetryCase>& info) { return info.param.name; });

// Failed only through that door: not while idle, nor during an update.
TEST_F(UpdateTest, TryingAgainIsRefusedUnlessTheEngineFailed) {
  Connect();
  EXPECT_FALSE(engine_->TryAgain(image_.GetData(), image_.GetSize()));
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  EXPECT_FALSE(engine_->TryAgain(image_.GetData(), image_.GetSize()));
  EXPECT_TRUE(engine_->IsBusy());
  Settle();
  EXPECT_EQ(progress_.Messages().back(), "Update completed successfully.");
}

TEST_F(UpdateTest, ADrumThatNeverComesBackIsAskedAgainWithinTheWindowThenGivenUp) {
  CSimSettings settings;
  settings.faults.osRebootMs = 600000;
  Connect(settings);
  Update();
  EXPECT_EQ(progress_.Messages().back(), "ERROR: Timeout: No reply from drum. Please try again.");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
  // On the real constants: asked at the end of the 2.5 s pause, then every
  // second, until the drum has had the pause, the 25 s window and a
  // question's 5 s time-out: given up 32.5 s after the reboot request.
  const auto sent = Sent();
  const auto at = SentAt();
  const auto reboot = std::find(sent.rbegin(), sent.rend(), "7 4");
  ASSERT_NE(reboot, sent.rend());
  const size_t request = sent.size() - static_cast<size_t>(reboot - sent.rbegin()) - 1;
  const auto since = [&](Clock::Time t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - at[request]).count();
  };
  std::vector<long long> queries, expected;
  for (size_t i = request + 1; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i], "7 0") << "only version questions after the reboot request";
    queries.push_back(since(at[i]));
  }
  for (long long ms = 2500; ms < 32500; ms += 1000) expected.push_back(ms);
  EXPECT_EQ(queries, expected);
  EXPECT_EQ(since(clock_.Now()), 32500) << "given up";
}

TEST_F(UpdateTest, ConnectingReadsTheVersions) {
  const struct {
    const char* name;
    void (*configure)(CSimSettings&);
    std::vector<std::string> statuses;
  } cases[] = {
      {"a version of the image",
       [](CSimSettings& s) { s.osVersion = 124, s.osBuild = 134; },
       {"Your current OS is v1.24."}},
      {"an odd version",
       [](CSimSettings& s) { s.osVersion = 125, s.osBuild = 7; },
       {"Your current OS is v1.25, build 7."}},
      {"versions unknown",
       [](CSimSettings& s) { s.faults.versionsUnknown = true; },
       {"Connected, but unable to get OS version and build.",
        "Connected, but unable to get boot version and build."}},
      {"an OS version of 0xFFFF", [](CSimSettings& s) { s.osVersion = 0xFFFF; }, {}},
      // An interrupted update: the versions it reports are not an OS it runs.
      {"waiting in update mode",
       [](CSimSettings& s) { s.mode = 4; },
       {"The drum is waiting in update mode: press Update to finish the update."}},
      {"waiting in update mode, versions unknown",
       [](CSimSettings& s) {
         s.mode = 4;
         s.faults.versionsUnknown = true;
       },
       {"Connected, but unable to get OS version and build.",
        "Connected, but unable to get boot version and build.",
        "The drum is waiting in update mode: press Update to finish the update."}},
  };
  for (const auto& c : cases) {
    CSimSettings settings;
    c.configure(settings);
    TearDown();
    progress_ = CProgressRecorder();
    SetUp();
    Connect(settings);
    std::vector<std::string> statuses;
    for (const auto& call : progress_.calls) {
      if (call.rfind("SetStatus ", 0) == 0) statuses.push_back(call.substr(10));
    }
    EXPECT_EQ(statuses, c.statuses) << c.name;
    EXPECT_TRUE(Has(progress_.calls, "EnableUpdate 1")) << c.name;
    EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle) << c.name;
    // Versions of the OS and the boot loader, then the mode.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"7 6", "7 6", "7 0"})) << c.name;
  }
}

TEST_F(UpdateTest, EntryPointsOutsideTheirStatesAreRefused) {
  Connect();
  // A reply nobody asked for (another program asked the drum) changes nothing.
  const size_t calls = progress_.calls.size();
  std::vector<uint8_t> version =
      MakeFrame(7, 0, 1, Bytes("00 00 00 00 00 00 00 00 1E 00 00 19 20 00 00 00 00 00"));
  Haln::Port::CMsgBuffer buffer(version.data(), static_cast<uint32_t>(version.size() * 8));
  port_.Receive(buffer);
  EXPECT_EQ(progress_.calls.size(), calls);
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  // A transfer's end that no transfer of the engine's reported.
  engine_->ITProtocolFinished(true);
  EXPECT_EQ(progress_.Messages().back(), "Unexpected ITProtocolFinished. State seems broken (0).");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
  EXPECT_FALSE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  EXPECT_EQ(progress_.Messages().back(), "Cannot process files if not idle.");
}

TEST_F(UpdateTest, ErrorsAndDisconnectsWhileIdle) {
  Connect();
  engine_->OnError(19);
  engine_->OnError(21);
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  engine_->OnDisconnect();
  EXPECT_EQ(progress_.Messages().back(), "Device disconnected.");
  EXPECT_EQ(progress_.calls.back(), "EnableUpdate 0");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  engine_->ITProtocolFinished(true);
  EXPECT_EQ(progress_.Messages().back(), "Unexpected ITProtocolFinished. State seems broken (0).");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
}

TEST_F(UpdateTest, AnErrorDuringTheTransferFailsTheEngine) {
  Connect();
  // Over USB-MIDI the transfer lasts long enough to be caught in it; without a
  // link's time the whole image is written in a fraction of a second.
  drum_->Device().SetLinkModel(Efra::MIDI::Driver::LinkModel::kUsbFullSpeed);
  ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == CUpdateEngine::kTransferring; }));
  engine_->OnError(19);
  EXPECT_EQ(progress_.Messages().back(), "CtrlProtocol::OnError 19 (Unknown MIDI Error)");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
  EXPECT_FALSE(engine_->IsBusy());
}

TEST_F(UpdateTest, ATransferNotDoneFailsTheEngineSilently) {
  Connect();
  // Over USB-MIDI the transfer lasts long enough to be caught in it; without a
  // link's time the whole image is written in a fraction of a second.
  drum_->Device().SetLinkModel(Efra::MIDI::Driver::LinkModel::kUsbFullSpeed);
  ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == CUpdateEngine::kTransferring; }));
  const size_t shown = progress_.Messages().size();
  engine_->ITProtocolFinished(false);
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
  EXPECT_EQ(progress_.Messages().size(), shown);
}

// A drum that answers an earlier version query late answers it twice: the
// first answer verifies the update, the second changes nothing.
TEST_F(UpdateTest, ALateVersionReplyAfterTheUpdateIsIgnored) {
  CSimSettings settings;
  // The first question after the final reboot (the mode after connecting
  // and the two before the transfer came first): answered after the next
  // ones (every 50 ms) have been asked and answered.
  settings.faults.lateReply.push_back({{{7, 0}, 4}, 300});
  Connect(settings);
  const int failedBefore = facts_.Ended(UpdatePhase::kFailed);
  Update();
  ASSERT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  PumpFor(std::chrono::milliseconds(500));
  EXPECT_EQ(progress_.Messages().back(), "Update completed successfully.");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  EXPECT_EQ(facts_.Ended(UpdatePhase::kFailed), failedBefore);
  EXPECT_GE(CountOf(Drum().Conversation().Messages(), "CRpyVersion"), 3u);

  // However many more come.
  std::vector<uint8_t> version =
      MakeFrame(7, 0, 1, Bytes("00 00 00 00 00 00 00 00 1E 00 00 19 20 00 00 00 00 00"));
  Haln::Port::CMsgBuffer buffer(version.data(), static_cast<uint32_t>(version.size() * 8));
  port_.Receive(buffer);
  EXPECT_EQ(progress_.Messages().back(), "Update completed successfully.");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
}

// A drum slow to answer after its reboot into update mode answers the
// repeated questions too: the first answer goes on to the protocol query,
// and the later ones change nothing.
TEST_F(UpdateTest, LateAnswersAfterTheRebootIntoUpdateModeChangeNothing) {
  CSimSettings settings;
  // The first question after that reboot (after the mode when connecting and
  // before the update), answered after the next one (50 ms on) was.
  settings.faults.lateReply.push_back({{{7, 0}, 3}, 120});
  Connect(settings);
  const int failedBefore = facts_.Ended(UpdatePhase::kFailed);
  Update();
  EXPECT_EQ(progress_.Messages(), kWholeUpdate);
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  EXPECT_EQ(facts_.Ended(UpdatePhase::kFailed), failedBefore);
  EXPECT_EQ(CountOf(Drum().Conversation().Messages(), "CQryProtocol"), 1u);
}

// Stray answers leave the question outstanding, and its time-out, alone.
TEST_F(UpdateTest, AVersionAnswerNobodyAskedForLeavesTheTimeOutRunning) {
  CSimSettings settings;
  settings.faults.noReply.push_back({{7, 0}, 2});
  Connect(settings);
  ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
  ASSERT_EQ(engine_->GetState(), CUpdateEngine::kCheckUpdateMode);
  ASSERT_TRUE(engine_->IsRunning());
  // CRpyVersionSpec: status 0, version 258, build 7
  std::vector<uint8_t> stray = MakeFrame(7, 0, 7, Bytes("00 00 40 40 00 01 60"));
  Haln::Port::CMsgBuffer buffer(stray.data(), static_cast<uint32_t>(stray.size() * 8));
  port_.Receive(buffer);
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kCheckUpdateMode);
  EXPECT_TRUE(engine_->IsRunning());
  Settle();
  EXPECT_EQ(progress_.Messages().back(), "ERROR: Timeout: No reply from drum. Please try again.");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed);
}

TEST_F(UpdateTest, AnImageThatDoesNotValidateIsNeverSent) {
  Connect();
  const std::vector<uint8_t> broken(79, 0);
  const size_t sent = Sent().size();
  EXPECT_FALSE(engine_->CheckImage(broken.data(), 79));
  EXPECT_FALSE(engine_->StartUpdate(broken.data(), 79));
  const auto& calls = progress_.calls;
  EXPECT_EQ(calls[calls.size() - 2], "SetStatus ERROR: Resource PNC-file does not validate.");
  EXPECT_EQ(calls.back(), "ShowMessage ERROR: Resource PNC-file does note validate.");
  EXPECT_EQ(engine_->GetState(), CUpdateEngine::kIdle);
  EXPECT_EQ(Sent().size(), sent);
}

TEST(FormatVersion, OddVersionsShowTheirBuild) {
  EXPECT_EQ(CUpdateEngine::FormatVersion(124, 134), "v1.24");
  EXPECT_EQ(CUpdateEngine::FormatVersion(125, 7), "v1.25, build 7");
  EXPECT_EQ(CUpdateEngine::FormatVersion(0, 0), "v0.00");
}

}  // namespace
}  // namespace Drovik::Test
