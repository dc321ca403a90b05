// drovik-sim's command line: the drum's settings and faults. Also the way
// both programs' command lines are read: each declares its options in a
// table, and the toolkit's parser takes the arguments apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sim/sim_settings.h"

namespace Drovik {

// One option as it is typed: "--name", or "-n".
struct COptionSyntax {
  const char* spelling;
  bool takesValue;  // the next argument is its value
};

// Whether "--name=VALUE" in one argument is taken as well as "--name VALUE".
enum class ValueForm { kNextArgument, kNextOrJoined };

struct CFoundOption {
  size_t declared;  // the option's place in the declaration
  std::string value;
};

// The options found, in order, up to the first argument that is not one of
// the declared options typed as declared (a stray argument too); returns
// that argument's index, or args.size() when every argument was taken.
// Prints nothing: the caller words the refusal.
size_t ParseDeclaredOptions(const std::vector<COptionSyntax>& declared, ValueForm form,
                            const std::vector<std::string>& args, std::vector<CFoundOption>& found);

}  // namespace Drovik

namespace Drovik::Sim {

struct CSimOptions {
  CSimSettings settings;
  std::string name = "Vantor Drovik Simulator";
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
