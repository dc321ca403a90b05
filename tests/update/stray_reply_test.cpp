// Control replies the engine did not ask for: other programs on the drum's
// port ask it too, and hear its answers as the engine does. In every state
// they change nothing; the trace notes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/ctrl/ctrl_messages.h"
#include "tests/update/update_fixture.h"

namespace Drovik::Test {
namespace {

using namespace Haln::Protocol::Ctrl;
using Sim::CSimSettings;

// The one state that awaits each reply; any other ignores it.
bool Awaits(int state, uint32_t type) {
  switch (type) {
    case kRpyVersionSpec:
      return state == CUpdateEngine::kQueryOSVersion || state == CUpdateEngine::kQueryBootVersion;
    case kRpyVersion:
      return state == CUpdateEngine::kQueryMode || state == CUpdateEngine::kCheckUpdateMode ||
             state == CUpdateEngine::kVerifyOS;
    case kRpyProtocol: return state == CUpdateEngine::kQueryProtocols;
    default: return false;
  }
}

const uint32_t kStrays[] = {kRpyVersion, kRpyVersionSpec, kRpyProtocol};

std::string Note(uint32_t type, int state) {
  return std::string("engine ignores ") + MessageName(type) + " in state " + std::to_string(state) +
         " " + CUpdateEngine::StateName(state);
}

// Every reply a state does not await is handed to the engine the moment it
// enters the state, even in the states a single chain of calls passes through.
class StrayReplyTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    port_.SetNoteTrace([this](const std::string& text) { notes_.push_back(text); });
    port_.SetStateTrace([this](const char* machine, int number, const char*) {
      if (std::string(machine) != "engine" || !engine_) return;
      states_.push_back(number);
      for (uint32_t type : kStrays) {
        if (!Awaits(number, type)) Hand(type);
      }
    });
  }

  // Answers another program asked for: an OS in update mode, a version
  // known, protocols that would do for a transfer.
  void Hand(uint32_t type) {
    if (type == kRpyVersion) {
      CRpyVersion version(nullptr);
      version.mode = kModeUpdate;
      engine_->OnRpyVersion(version);
    } else if (type == kRpyVersionSpec) {
      CRpyVersionSpec component(nullptr);
      component.status = 0;
      component.version = 99;
      engine_->OnRpyVersionSpec(component);
    } else {
      CRpyProtocol protocols(nullptr);
      protocols.SetProtocol(Haln::Port::kITProtocol, Haln::Port::kITVersion);
      engine_->OnRpyProtocol(protocols);
    }
  }

  std::vector<int> states_;
  std::vector<std::string> notes_;
};

TEST_F(StrayReplyTest, ChangeNothingInAnyStateAndAreNoted) {
  const struct {
    const char* name;
    void (*configure)(CSimSettings&);
    std::vector<int> states;  // as without strays
    const char* last;         // message
  } cases[] = {
      {"a whole update",
       [](CSimSettings&) {},
       {6, 5, 4, 0, 7, 9, 8, 7, 10, 11, 12, 15, 16, 14, 0},
       "Update completed successfully."},
      {"an update that fails",
       [](CSimSettings& s) { s.faults.noTransferProtocol = true; },
       {6, 5, 4, 0, 7, 9, 8, 7, 10, 1},
       "ERROR: Instrument does not support IT-protocol."},
  };
  for (const auto& c : cases) {
    TearDown();
    progress_ = CProgressRecorder();
    states_.clear();
    notes_.clear();
    SetUp();
    CSimSettings settings;
    c.configure(settings);
    Connect(settings);
    EXPECT_TRUE(progress_.calls.back() == "SetStatus Your current OS is v1.20.") << c.name;
    const int finished = facts_.Ended(UpdatePhase::kDone);
    const int failed = facts_.Ended(UpdatePhase::kFailed);
    Update();
    EXPECT_EQ(states_, c.states) << c.name;
    EXPECT_EQ(progress_.Messages().back(), c.last) << c.name;
    const bool success = c.states.back() == CUpdateEngine::kIdle;
    EXPECT_EQ(facts_.Ended(UpdatePhase::kDone), finished + (success ? 1 : 0)) << c.name;
    EXPECT_EQ(facts_.Ended(UpdatePhase::kFailed), failed + (success ? 0 : 1)) << c.name;
    EXPECT_EQ(Drum().Summary().holdsImage, success) << c.name;

    std::vector<std::string> notes;
    for (int state : c.states) {
      for (uint32_t type : kStrays) {
        if (!Awaits(state, type)) notes.push_back(Note(type, state));
      }
    }
    EXPECT_EQ(notes_, notes) << c.name;
    EXPECT_EQ(std::count(notes_.begin(), notes_.end(),
                         "engine ignores CRpyVersion in state 12 Transferring"),
              success ? 1 : 0)
        << c.name;
  }
}

}  // namespace
}  // namespace Drovik::Test
