/*
 * Keeps a mutex-guarded log of the messages exchanged, each stamped with milliseconds since
 * start_, and hands out copies, names and counts of it.
 */
#include "sim/conversation.h"

#include <algorithm>

namespace Drovik::Sim {

void CConversation::Add(bool fromHost, std::string message, std::string fields) {
  // The time is taken before the lock, so under contention entries can be appended out of time
  // order.
  const auto time = std::chrono::duration_cast<std::chrono::milliseconds>(
      Drovik::Clock::Now() - start_);
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back({time, fromHost, std::move(message), std::move(fields)});
}

std::vector<CConversationEntry> CConversation::Entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy, so a caller may read it while other threads keep adding.
  return entries_;
}

std::vector<std::string> CConversation::Messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (const auto& entry : entries_) names.push_back(entry.message);
  return names;
}

size_t CConversation::Count(const std::string& message) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts exact matches of the message name.
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [&](const auto& e) { return e.message == message; }));
}

}  // namespace Drovik::Sim
