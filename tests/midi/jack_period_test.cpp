// The period of the JACK server the MIDI goes through, as a private server
// runs it: asked only when the driver in use is JACK's, nothing without a
// server.
#include "midi/driver/jack_period.h"

#include <gtest/gtest.h>

#include <memory>

#include "midi/driver/virtual_driver.h"
#include "tests/support/jack_server.h"
#include "tests/support/scoped_variable.h"

namespace Efra::MIDI::Driver {
namespace {

using Drovik::Test::CJackServer;
using Drovik::Test::CScopedVariable;
using Drovik::Test::JackDriver;

class JackPeriodTest : public testing::Test {
 protected:
  void TearDown() override { UseDriver(nullptr); }
};

// Settings no default would give, so that the answer is the server's own.
TEST_F(JackPeriodTest, TellsTheRunningServersPeriodWhenJackIsInUse) {
  CJackServer server(128, 44100);
  ASSERT_TRUE(server.Ready()) << server.Log();
  const ServerPeriod expected{128, 44100};
  EXPECT_EQ(AskJackPeriod(), expected);
  EXPECT_DOUBLE_EQ(AskJackPeriod().value_or(ServerPeriod{}).Seconds(), 128.0 / 44100);

  const struct {
    const char* name;
    std::shared_ptr<IDriver> driver;
    std::optional<ServerPeriod> period;
  } cases[] = {
      {"jack", JackDriver("drovik-test-period"), expected},
      {"sim", std::make_shared<CVirtualDriver>(), std::nullopt},
      {"none", std::make_shared<CNullDriver>("no MIDI system"), std::nullopt},
  };
  for (const auto& c : cases) {
    UseDriver(c.driver);
    EXPECT_EQ(CurrentPeriod(), c.period) << c.name;
  }
}

// No server: no period, and none started to answer.
TEST_F(JackPeriodTest, TellsNothingWithoutAServer) {
  const CScopedVariable none("JACK_DEFAULT_SERVER", "drovik-no-such-server");
  EXPECT_EQ(AskJackPeriod(), std::nullopt);
  UseDriver(JackDriver("drovik-test-period"));
  EXPECT_EQ(CurrentPeriod(), std::nullopt);
}

}  // namespace
}  // namespace Efra::MIDI::Driver
