// An environment variable set, or unset, for as long as the object lives,
// and put back as it was after.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace Drovik::Test {

class CScopedVariable {
 public:
  // value: null to unset the variable meanwhile.
  CScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~CScopedVariable() {
    if (before_) {
      setenv(name_.c_str(), before_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  CScopedVariable(const CScopedVariable&) = delete;
  CScopedVariable& operator=(const CScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace Drovik::Test
