// The traces every update keeps go to a folder of the test run's own, never
// to the user's: XDG_STATE_HOME points there (programs the tests start
// inherit it) for as long as this object lives, and the folder goes with it.
#pragma once

#include <string>

namespace Drovik::Test {

class CPrivateStateFolder {
 public:
  CPrivateStateFolder();
  ~CPrivateStateFolder();
  CPrivateStateFolder(const CPrivateStateFolder&) = delete;
  CPrivateStateFolder& operator=(const CPrivateStateFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace Drovik::Test
