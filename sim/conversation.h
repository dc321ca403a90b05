// What the simulated drum received and answered, for tests and its summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "clock/clock.h"

namespace Drovik::Sim {

struct CConversationEntry {
  std::chrono::milliseconds time;  // since the drum was made
  bool fromHost;
  std::string message;  // the class name, e.g. "CReqErase"
  std::string fields;   // e.g. "memory=0 index=0 block=8"
};

class CConversation {
 public:
  CConversation() : start_(Drovik::Clock::Now()) {}

  void Add(bool fromHost, std::string message, std::string fields = {});
  std::vector<CConversationEntry> Entries() const;
  // The message names in order, host requests and replies alike.
  std::vector<std::string> Messages() const;
  size_t Count(const std::string& message) const;

 private:
  const std::chrono::steady_clock::time_point start_;
  mutable std::mutex mutex_;
  std::vector<CConversationEntry> entries_;
};

}  // namespace Drovik::Sim
