// Where the stand-in OS image may be written, and the variable that gives a
// yes beforehand.
#include "image/stand_in_guard.h"

#include <gtest/gtest.h>

namespace Drovik::Firmware {
namespace {

struct WriteCase {
  bool standIn;
  bool inProcessDrum;
  bool allowed;
  bool canAsk;
  StandInWrite decision;
};

const WriteCase kWriteCases[] = {
    // An image given to the build goes anywhere, without a word.
    {false, false, false, false, StandInWrite::kWrite},
    {false, false, false, true, StandInWrite::kWrite},
    {false, true, false, false, StandInWrite::kWrite},
    // The stand-in goes to the in-process drum, which no real drum can be behind.
    {true, true, false, false, StandInWrite::kWrite},
    {true, true, false, true, StandInWrite::kWrite},
    // Elsewhere only after a yes: given beforehand, or asked for.
    {true, false, true, false, StandInWrite::kWrite},
    {true, false, true, true, StandInWrite::kWrite},
    {true, false, false, true, StandInWrite::kAsk},
    {true, false, false, false, StandInWrite::kRefuse},
};

TEST(StandInGuard, WritesTheStandInToARealDrumOnlyAfterAYes) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(testing::Message()
                 << "stand-in " << c.standIn << ", in-process " << c.inProcessDrum << ", allowed "
                 << c.allowed << ", can ask " << c.canAsk);
    EXPECT_EQ(DecideStandInWrite(c.standIn, c.inProcessDrum, c.allowed, c.canAsk), c.decision);
  }
}

TEST(StandInGuard, ReadsOnlyOneAndZeroFromTheVariable) {
  EXPECT_STREQ(kAllowStandInVariable, "DROVIK_ALLOW_STAND_IN");
  const struct {
    const char* value;
    std::optional<bool> allowed;
  } cases[] = {{nullptr, false},     {"", false},           {"0", false},
               {"1", true},          {"yes", std::nullopt}, {"true", std::nullopt},
               {"01", std::nullopt}, {"1 ", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    EXPECT_EQ(ParseAllowStandIn(c.value), c.allowed);
  }
}

}  // namespace
}  // namespace Drovik::Firmware
