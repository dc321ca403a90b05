// However the engine fails while the transfer runs, the transfer ends with
// it: nothing more reaches the drum, whatever time passes and whatever
// replies still arrive, and the failure is told once, after the driver has
// stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/it/it_messages.h"
#include "tests/support/bytes.h"
#include "tests/support/event_recorder.h"
#include "tests/support/frames.h"
#include "tests/update/update_fixture.h"

namespace Drovik::Test {
namespace {

using Sim::CSimSettings;

const char kTimeout[] = "ERROR: Timeout: No reply from drum. Please try again.";
const char kLost[] = "ERROR: Lost contact with Device.";

std::vector<uint8_t> ItFrame(uint8_t type) {
  return MakeFrame(Haln::Port::kITProtocol, Haln::Port::kITVersion, type, Bytes("00 00 00"));
}

class FailedTransferTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    // Nothing sent once the engine has failed: the trace hook sees every frame.
    port_.SetTrace([this](bool out, const uint8_t*, size_t) {
      if (out && engine_ && engine_->GetState() == CUpdateEngine::kFailed) ++sentAfterFailure_;
    });
    port_.SetStateTrace([this](const char* machine, int number, const char*) {
      if (std::string(machine) == "engine" && number == CUpdateEngine::kFailed) {
        messagesAtFailure_ = progress_.Messages().size();
      }
    });
  }

  int sentAfterFailure_ = 0;
  size_t messagesAtFailure_ = 0;
};

TEST_F(FailedTransferTest, EveryWayIntoFailedStopsTheDriver) {
  const struct {
    const char* name;
    bool driverTimesOut;  // the drum never answers the 40th data block
    void (*fail)(FailedTransferTest&, CUpdateEngine&, CPort&);
    const char* text;  // null: none
    bool byDriver;     // told by the driver as it stops, before the engine fails
  } cases[] = {
      {"a control error", false,
       [](FailedTransferTest&, CUpdateEngine& e, CPort&) { e.OnError(19); },
       "CtrlProtocol::OnError 19 (Unknown MIDI Error)", false},
      {"contact lost", false,
       [](FailedTransferTest&, CUpdateEngine& e, CPort&) { e.OnDisconnect(); }, kLost, false},
      {"the ports gone", false,
       [](FailedTransferTest&, CUpdateEngine& e, CPort&) { e.OnDeviceGone(); }, kLost, false},
      {"an engine time-out", false,
       [](FailedTransferTest&, CUpdateEngine& e, CPort&) { e.OnTimeout(); }, kTimeout, false},
      {"a transfer reported not done", false,
       [](FailedTransferTest&, CUpdateEngine& e, CPort&) { e.ITProtocolFinished(false); }, nullptr,
       false},
      // From inside the driver's own calls.
      {"a reply that contradicts the driver's wait", false,
       [](FailedTransferTest&, CUpdateEngine&, CPort& p) {
         ReceiveExact(p, ItFrame(Haln::Protocol::IT::kAckXfrBegin));
       },
       "Unexpected CAckXfrBegin message. State seems broken (14).", true},
      {"the driver's time-out", true, [](FailedTransferTest&, CUpdateEngine&, CPort&) {}, kTimeout,
       true},
  };
  for (const auto& c : cases) {
    TearDown();
    progress_ = CProgressRecorder();
    sentAfterFailure_ = 0;
    SetUp();
    CSimSettings settings;
    // The drum waits before it answers the 40th block (or never does): the
    // transfer is surely running then, and a reply arrives after the failure.
    if (c.driverTimesOut) {
      settings.faults.noReply.push_back({{2, 4}, 40});
    } else {
      settings.faults.lateReply.push_back({{{2, 4}, 40}, 300});
    }
    Connect(settings);
    const int failed = facts_.Ended(UpdatePhase::kFailed);
    ASSERT_TRUE(engine_->StartUpdate(image_.GetData(), image_.GetSize()));
    ASSERT_TRUE(PumpUntil([&] {
      return Drum().Conversation().Count(c.driverTimesOut ? "(lost)" : "(answered late)") > 0;
    })) << c.name;
    ASSERT_EQ(engine_->GetState(), CUpdateEngine::kTransferring) << c.name;
    c.fail(*this, *engine_, port_);
    ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == CUpdateEngine::kFailed; })) << c.name;

    // Longer than the driver's and the display's time-outs (a scaled 20 s),
    // with the late answer, and another, arriving meanwhile.
    PumpFor(std::chrono::milliseconds(600));
    ReceiveExact(port_, ItFrame(Haln::Protocol::IT::kAckXfrData));
    PumpFor(std::chrono::milliseconds(900));
    EXPECT_EQ(sentAfterFailure_, 0) << c.name;
    EXPECT_EQ(engine_->GetState(), CUpdateEngine::kFailed) << c.name;
    EXPECT_EQ(facts_.Ended(UpdatePhase::kFailed), failed + 1) << c.name;
    const auto messages = progress_.Messages();
    if (c.text != nullptr) {
      // The one text; the engine's after Failed was entered and the driver stopped.
      ASSERT_EQ(messages.size(), messagesAtFailure_ + (c.byDriver ? 0 : 1)) << c.name;
      EXPECT_EQ(messages.back(), c.text) << c.name;
    } else {
      EXPECT_EQ(messages.size(), messagesAtFailure_) << c.name;
      EXPECT_EQ(messages.back(), "Sending update...") << c.name;
    }
  }
}

}  // namespace
}  // namespace Drovik::Test
