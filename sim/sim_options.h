// drovik-sim's command line: the drum's settings and faults.
#pragma once

#include <string>
#include <vector>

#include "midi/product_names.h"
#include "sim/sim_settings.h"
#include "options/declared_options.h"

namespace Drovik::Sim {

struct CSimOptions {
  CSimSettings settings;
  std::string name = Drovik::kSimulatorName;
  std::string api;    // "alsa", "jack", or empty for the first that can be opened
  std::string image;  // a file instead of the built-in image
  bool quiet = false;
  bool help = false;
};

extern const char kSimUsage[];

// False, with the reason in error, when the arguments do not parse.
bool ParseSimOptions(const std::vector<std::string>& args, CSimOptions& options,
                     std::string& error);

}  // namespace Drovik::Sim
