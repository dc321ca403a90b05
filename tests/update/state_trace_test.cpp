// What a trace sees of the two state machines in a whole update: every state
// the engine enters, in order, and the driver's waits between the frames.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/update/update_fixture.h"
#include "update/it_protocol.h"

namespace Drovik::Test {
namespace {

class StateTraceTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    port_.SetStateTrace([this](const char* machine, int number, const char* name) {
      const std::string entry = std::to_string(number) + " " + name;
      (std::string(machine) == "engine" ? engine_states_ : driver_states_).push_back(entry);
    });
  }

  std::vector<std::string> engine_states_;
  std::vector<std::string> driver_states_;
};

TEST_F(StateTraceTest, SeesEveryStateOfAWholeUpdate) {
  Connect();
  Update();
  const std::vector<std::string> engine = {
      "0 Idle",
      "6 QueryOSVersion",
      "5 QueryBootVersion",
      "4 QueryMode",
      "0 Idle",
      "7 CheckUpdateMode",
      "9 RebootRequested",
      "8 RebootingToUpdate",
      "7 CheckUpdateMode",
      "10 QueryProtocols",
      "11 CreatingDriver",
      "12 Transferring",
      "15 Restarting",
      "16 WaitingForOS",
      "14 VerifyOS",
      "0 Idle",
  };
  EXPECT_EQ(engine_states_, engine);

  // The driver rests only where it waits for an answer; a block's wait
  // follows its acknowledgement's.
  std::vector<std::string> firstSeen;
  for (const std::string& state : driver_states_) {
    if (std::find(firstSeen.begin(), firstSeen.end(), state) == firstSeen.end()) {
      firstSeen.push_back(state);
    }
  }
  const std::vector<std::string> driver = {"11 AwaitDisplay",  "9 AwaitInfo",     "10 AwaitErase",
                                           "12 AwaitXfrBegin", "14 AwaitXfrData", "15 AwaitXfrEnd"};
  EXPECT_EQ(firstSeen, driver);
  EXPECT_EQ(driver_states_.back(), "15 AwaitXfrEnd");
}

TEST(StateNames, NameEveryStateAndSayWhenANumberIsNone) {
  EXPECT_STREQ(CUpdateEngine::StateName(CUpdateEngine::kWaitingForOS), "WaitingForOS");
  EXPECT_STREQ(CUpdateEngine::StateName(13), "?");
  EXPECT_STREQ(CITProtocol::StateName(CITProtocol::kAwaitErase), "AwaitErase");
  EXPECT_STREQ(CITProtocol::StateName(5), "?");
}

}  // namespace
}  // namespace Drovik::Test
