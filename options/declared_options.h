// The way both programs read their command lines: each declares its options
// in a table, and the toolkit's parser takes the arguments apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
