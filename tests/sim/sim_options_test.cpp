// drovik-sim's command line: the ports that vanish at each restart.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Drovik::Sim {
namespace {

TEST(SimOptions, VanishingPortsAreParsedOrRefused) {
  const struct {
    std::vector<std::string> args;
    const char* error;  // empty when the arguments parse
    uint32_t vanishMs;
    bool renumber;
  } cases[] = {
      {{}, "", 0, false},
      {{"--vanish", "300"}, "", 300, false},
      {{"--vanish-renumber", "--vanish", "2500"}, "", 2500, true},
      {{"--vanish", "0"}, "bad value for --vanish: 0", 0, false},
      {{"--vanish", "soon"}, "bad value for --vanish: soon", 0, false},
      {{"--vanish", "3600001"}, "bad value for --vanish: 3600001", 0, false},
      {{"--vanish"}, "--vanish needs a value", 0, false},
      {{"--vanish-renumber"}, "--vanish-renumber needs --vanish MS", 0, false},
  };
  for (const auto& c : cases) {
    CSimOptions options;
    std::string error;
    const bool parsed = ParseSimOptions(c.args, options, error);
    const std::string args = testing::PrintToString(c.args);
    EXPECT_EQ(error, c.error) << args;
    EXPECT_EQ(parsed, std::string(c.error).empty()) << args;
    if (!parsed) continue;
    EXPECT_EQ(options.settings.faults.vanishMs, c.vanishMs) << args;
    EXPECT_EQ(options.settings.faults.vanishRenumber, c.renumber) << args;
  }
}

}  // namespace
}  // namespace Drovik::Sim
