/*
 * Makes a unique folder under /tmp and sets XDG_STATE_HOME to it. If mkdtemp fails, path_ stays
 * empty and nothing is set or removed.
 */
#include "tests/support/private_state.h"

#include <cstdlib>
#include <filesystem>

namespace Drovik::Test {

CPrivateStateFolder::CPrivateStateFolder() {
  char folder[] = "/tmp/drovik-test-state-XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  path_ = folder;
  setenv("XDG_STATE_HOME", folder, 1);
}

CPrivateStateFolder::~CPrivateStateFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace Drovik::Test
