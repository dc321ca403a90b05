// A private X display for a window test: Xvfb on the first free display
// number, stopped by its own pid.
#pragma once

#include <sys/types.h>

#include <string>

namespace Drovik::Test {

class CXvfbServer {
 public:
  CXvfbServer();
  ~CXvfbServer();
  CXvfbServer(const CXvfbServer&) = delete;
  CXvfbServer& operator=(const CXvfbServer&) = delete;

  bool Ready() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace Drovik::Test
