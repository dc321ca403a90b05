// The decisions both programs share, made once by the drum's update: whether
// the drum runs the image's OS already, what forcing does, where a stand-in
// image may go, a drum waiting in update mode, and how the update ended. The
// whole update in process against the simulated drum, on a driven clock.
#include "update/drum_update.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock/virtual_clock.h"
#include "midi/driver/driver_selection.h"
#include "midi/driver/virtual_driver.h"
#include "sim/virtual_drum.h"
#include "tests/support/event_recorder.h"
#include "tests/support/real_looking_driver.h"
#include "update/update_engine.h"

namespace Drovik::Test {
namespace {

namespace Driver = Efra::MIDI::Driver;
using Firmware::StandInWrite;
using Sim::CSimSettings;

// What the drum's update told its view, in order.
class CDrumView final : public IDrumUpdateObserver {
 public:
  void OnDrumStatus(const wxString& text) override { statuses.push_back(text.utf8_string()); }
  void OnDrumVersion(const wxString& text) override { version = text.utf8_string(); }
  void OnDrumProgress(int percent) override { progress = percent; }
  void OnDrumReady(bool isReady) override { ready = isReady; }
  void OnDrumFact(UpdateFact what, const UpdateFacts& facts) override {
    if (what == UpdateFact::kPhase) phases.push_back(facts.phase);
  }
  void OnDrumOutcome(const DrumOutcome& outcome) override { outcomes.push_back(outcome); }

  std::vector<std::string> statuses;
  std::string version;
  int progress = 0;
  bool ready = false;
  std::vector<UpdatePhase> phases;
  std::vector<DrumOutcome> outcomes;
};

// How far the drum's update is taken, and what befalls it on the way.
enum class Step {
  kRead,       // read the drum, then LeaveIfUpToDate(force)
  kStart,      // then Start(standInYes)
  kUnplugged,  // then the drum's ports vanish while it is written
};

struct DecisionCase {
  const char* name;
  std::function<void(CSimSettings&)> drum;
  bool realLooking;  // the drum is behind a MIDI system that may hold a real one
  bool allowed;      // a yes to the stand-in given beforehand
  bool force;
  bool standInYes;  // the yes to the stand-in question
  Step step;
  UpdateOffer offer;
  StandInWrite standIn;
  bool left;     // LeaveIfUpToDate
  bool started;  // Start
  // The outcome; none when the update was neither left nor started.
  std::optional<DrumResult> result;
  UpdateFailure failure;
  std::string text;
  std::string failureName;  // as the facts name it
};

void RunsTheImage(CSimSettings& drum) {
  drum.osVersion = 124;
  drum.osBuild = 134;
}

const DecisionCase kDecisions[] = {
    {"up to date", RunsTheImage, false, false, false, false, Step::kRead, UpdateOffer::kReinstall,
     StandInWrite::kWrite, true, false, DrumResult::kUpToDate, UpdateFailure::kNone, "", ""},
    {"up to date, forced", RunsTheImage, false, false, true, false, Step::kStart,
     UpdateOffer::kReinstall, StandInWrite::kWrite, false, true, DrumResult::kVerified,
     UpdateFailure::kNone, "Update completed successfully.", ""},
    {"the same version, another build",
     [](CSimSettings& drum) {
       drum.osVersion = 124;
       drum.osBuild = 120;
     },
     false, false, false, false, Step::kStart, UpdateOffer::kInstall, StandInWrite::kWrite, false,
     true, DrumResult::kVerified, UpdateFailure::kNone, "Update completed successfully.", ""},
    {"versions unknown", [](CSimSettings& drum) { drum.faults.versionsUnknown = true; }, false,
     false, false, false, Step::kStart, UpdateOffer::kInstall, StandInWrite::kWrite, false, true,
     DrumResult::kVerified, UpdateFailure::kNone, "Update completed successfully.", ""},
    {"waiting in update mode, its old OS the image's",
     [](CSimSettings& drum) {
       RunsTheImage(drum);
       drum.mode = 4;
     },
     false, false, false, false, Step::kStart, UpdateOffer::kFinish, StandInWrite::kWrite, false,
     true, DrumResult::kVerified, UpdateFailure::kNone, "Update completed successfully.", ""},
    {"a stand-in to a drum that may be real, no yes", nullptr, true, false, false, false,
     Step::kStart, UpdateOffer::kInstall, StandInWrite::kAsk, false, false, std::nullopt,
     UpdateFailure::kNone, "", ""},
    {"a stand-in to a drum that may be real, yes to the question", nullptr, true, false, false,
     true, Step::kStart, UpdateOffer::kInstall, StandInWrite::kAsk, false, true,
     DrumResult::kVerified, UpdateFailure::kNone, "Update completed successfully.", ""},
    {"a stand-in to a drum that may be real, yes beforehand", nullptr, true, true, false, false,
     Step::kStart, UpdateOffer::kInstall, StandInWrite::kWrite, false, true, DrumResult::kVerified,
     UpdateFailure::kNone, "Update completed successfully.", ""},
    {"the drum refuses to erase",
     [](CSimSettings& drum) {
       drum.faults.ackStatus.push_back({9, 1, 1});
     },
     false, false, false, false, Step::kStart, UpdateOffer::kInstall, StandInWrite::kWrite, false,
     true, DrumResult::kFailed, UpdateFailure::kDrumRefused,
     "ERROR: The drum could not erase its flash (status 1).", "drum-refused"},
    {"a wrong version after the update",
     [](CSimSettings& drum) { drum.faults.versionAfterUpdate = 123; }, false, false, false, false,
     Step::kStart, UpdateOffer::kInstall, StandInWrite::kWrite, false, true, DrumResult::kFailed,
     UpdateFailure::kWrongVersion,
     "ERROR: Update seems to have failed. Device has version 123, build 134", "wrong-version"},
    {"unplugged while written", nullptr, false, false, false, false, Step::kUnplugged,
     UpdateOffer::kInstall, StandInWrite::kWrite, false, true, DrumResult::kFailed,
     UpdateFailure::kLostContact, "ERROR: Lost contact with Device.", "lost-contact"},
};

void PrintTo(const DecisionCase& c, std::ostream* os) {
  *os << c.name;
}

class DrumUpdateDecisionTest : public testing::TestWithParam<DecisionCase> {
 protected:
  void SetUp() override {
    devices_ = std::make_shared<Driver::CVirtualDriver>();
    const DecisionCase& c = GetParam();
    if (c.realLooking) {
      Driver::UseDriver(std::make_shared<CRealLookingDriver>(devices_));
    } else {
      Driver::UseDriver(devices_);
    }
    CSimSettings settings;
    settings.rebootMs = 10;
    if (c.drum) c.drum(settings);
    drum_ = std::make_unique<Sim::CVirtualDrum>(*devices_, settings);
    // Over USB-MIDI the transfer lasts long enough to be caught in it.
    if (c.step == Step::kUnplugged) {
      drum_->Device().SetLinkModel(Efra::MIDI::Driver::LinkModel::kUsbFullSpeed);
    }
  }
  void TearDown() override {
    update_.reset();
    drum_.reset();
    Driver::UseDriver(nullptr);
  }

  // The requests that change the drum: a reboot, an erase, a transfer.
  size_t RequestsToTheDrum() const {
    size_t requests = 0;
    for (const Sim::CConversationEntry& entry : drum_->Instrument().Conversation().Entries()) {
      if (entry.fromHost && entry.message.find("CReq") != std::string::npos) ++requests;
    }
    return requests;
  }

  // First: everything after it runs on it, and goes before it.
  Clock::CVirtualClock clock_;
  const Clock::CUseClock useClock_{clock_};
  std::shared_ptr<Driver::CVirtualDriver> devices_;
  std::unique_ptr<Sim::CVirtualDrum> drum_;
  CDrumView view_;
  std::unique_ptr<CDrumUpdate> update_;
};

TEST_P(DrumUpdateDecisionTest, DecidesOnceForBothPrograms) {
  const DecisionCase& c = GetParam();
  update_ = std::make_unique<CDrumUpdate>(view_, DrumTraceSetup{}, c.allowed);
  ASSERT_TRUE(update_->CheckImage());
  EXPECT_EQ(view_.version, "v1.24");
  std::string error;
  ASSERT_TRUE(update_->Open(Sim::kSimulatorName, Sim::kSimulatorName, error)) << error;
  ASSERT_TRUE(PumpUntil([&] { return update_->CanStart(); }));
  EXPECT_EQ(update_->Offer(), c.offer);
  EXPECT_EQ(update_->StandIn(), c.standIn);

  EXPECT_EQ(update_->LeaveIfUpToDate(c.force), c.left);
  if (!c.left) {
    ASSERT_NE(c.step, Step::kRead);
    EXPECT_EQ(update_->Start(c.standInYes), c.started);
    if (c.step == Step::kUnplugged) {
      ASSERT_TRUE(
          PumpUntil([&] { return update_->EngineState() == CUpdateEngine::kTransferring; }));
      devices_->RemoveDevice(drum_->DeviceHandle());
    }
    if (c.started)
      ASSERT_TRUE(PumpUntil([&] { return !view_.outcomes.empty(); }, std::chrono::seconds(120)));
  }

  if (!c.result) {
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(view_.outcomes.empty());
    EXPECT_EQ(RequestsToTheDrum(), 0u) << "nothing asked of the drum";
    EXPECT_FALSE(update_->IsBusy());
    return;
  }
  ASSERT_EQ(view_.outcomes.size(), 1u);
  const DrumOutcome& outcome = view_.outcomes.front();
  EXPECT_EQ(outcome.result, *c.result);
  EXPECT_EQ(outcome.failure, c.failure);
  EXPECT_EQ(outcome.text.utf8_string(), c.text);
  EXPECT_EQ(update_->Facts().failure, c.failure);
  EXPECT_EQ(FailureName(update_->Facts().failure), c.failureName);
  if (*c.result == DrumResult::kUpToDate) EXPECT_EQ(RequestsToTheDrum(), 0u);
  if (*c.result == DrumResult::kVerified) {
    EXPECT_EQ(view_.phases.back(), UpdatePhase::kDone);
    EXPECT_TRUE(drum_->Instrument().Summary().holdsImage);
  }
  if (*c.result == DrumResult::kFailed) {
    EXPECT_EQ(view_.phases.back(), UpdatePhase::kFailed);
    EXPECT_EQ(update_->FailureText().utf8_string(), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DrumUpdateDecisionTest, testing::ValuesIn(kDecisions),
                         [](const testing::TestParamInfo<DecisionCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// The reason for a failure is what was said as it failed, whatever the
// words: the first reason given stands, with its text, and what is said
// after it replaces neither.
TEST(UpdateReport, KeepsTheFirstFailureAndTheTextShownForIt) {
  CUpdateReport report;
  report.Failure(UpdateFailure::kNone, "");
  EXPECT_EQ(report.Facts().failure, UpdateFailure::kNone);
  report.Failure(UpdateFailure::kDrumRefused, "The drum gave up.");
  report.Failure(UpdateFailure::kNone, "");
  report.Failure(UpdateFailure::kTimeout, "ERROR: Timeout: No reply from drum. Please try again.");
  EXPECT_EQ(report.Facts().failure, UpdateFailure::kDrumRefused);
  EXPECT_EQ(report.Facts().failureText, "The drum gave up.");
  // A new update forgets the last one's failure.
  report.Start();
  EXPECT_EQ(report.Facts().failure, UpdateFailure::kNone);
  EXPECT_EQ(report.Facts().failureText, "");
}

}  // namespace
}  // namespace Drovik::Test
