// drovik-sim's command line: the ports that vanish at each restart, the drum
// deaf after they return, and the power failing mid-update.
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
    // A fresh CSimOptions and error string for each case, so no case sees settings left by the one
    // before it.
    const bool parsed = ParseSimOptions(c.args, options, error);
    const std::string args = testing::PrintToString(c.args);
    EXPECT_EQ(error, c.error) << args;
    // ParseSimOptions must return true exactly when it leaves the error empty: each refusal row
    // expects false with its message, and each accepted row expects true with no message.
    EXPECT_EQ(parsed, std::string(c.error).empty()) << args;
    // The settings are not checked after a refusal.
    if (!parsed) continue;
    // The rows show --vanish takes milliseconds with 0 and 3600001 refused and 300 or 2500 kept.
    // --vanish-renumber is accepted before --vanish, but never without it.
    EXPECT_EQ(options.settings.faults.vanishMs, c.vanishMs) << args;
    EXPECT_EQ(options.settings.faults.vanishRenumber, c.renumber) << args;
  }
}

TEST(SimOptions, DeafnessAndAPowerCutAreParsedOrRefused) {
  const struct {
    std::vector<std::string> args;
    const char* error;  // empty when the arguments parse
    uint32_t deafMs, powerCutAfterBlocks, powerCutMs;
  } cases[] = {
      {{}, "", 0, 0, 0},
      {{"--deaf-ms", "1000"}, "", 1000, 0, 0},
      {{"--power-cut", "40:2000"}, "", 0, 40, 2000},
      {{"--power-cut", "0x10:1", "--deaf-ms", "800"}, "", 800, 16, 1},
      {{"--deaf-ms", "0"}, "bad value for --deaf-ms: 0", 0, 0, 0},
      {{"--deaf-ms", "3600001"}, "bad value for --deaf-ms: 3600001", 0, 0, 0},
      {{"--deaf-ms"}, "--deaf-ms needs a value", 0, 0, 0},
      {{"--power-cut", "40"}, "bad value for --power-cut: 40", 0, 0, 0},
      {{"--power-cut", "0:2000"}, "bad value for --power-cut: 0:2000", 0, 0, 0},
      {{"--power-cut", "40:0"}, "bad value for --power-cut: 40:0", 0, 0, 0},
      {{"--power-cut", "40:3600001"}, "bad value for --power-cut: 40:3600001", 0, 0, 0},
      {{"--power-cut", "40:2000:1"}, "bad value for --power-cut: 40:2000:1", 0, 0, 0},
      {{"--power-cut"}, "--power-cut needs a value", 0, 0, 0},
  };
  // The last two rows of the table above show the two options in either order together, and the
  // power-cut block count read as hex: "0x10:1" gives 16 blocks and 1 ms.
  for (const auto& c : cases) {
    CSimOptions options;
    std::string error;
    // --power-cut must be exactly BLOCKS:MS. A missing part ("40"), a third part ("40:2000:1"),
    // zero in either part, or MS of 3600001 are each refused with the whole value echoed.
    const bool parsed = ParseSimOptions(c.args, options, error);
    const std::string args = testing::PrintToString(c.args);
    EXPECT_EQ(error, c.error) << args;
    EXPECT_EQ(parsed, std::string(c.error).empty()) << args;
    if (!parsed) continue;
    EXPECT_EQ(options.settings.faults.deafMs, c.deafMs) << args;
    EXPECT_EQ(options.settings.faults.powerCutAfterBlocks, c.powerCutAfterBlocks) << args;
    EXPECT_EQ(options.settings.faults.powerCutMs, c.powerCutMs) << args;
  }
}

}  // namespace
}  // namespace Drovik::Sim
