/*
 * Keeps each message the host sends under one mutex and wakes every waiter on each arrival.
 */
#include "tests/support/virtual_peer.h"

#include <chrono>

namespace Drovik::Test {

void CRecordingEndpoint::OnHostMessage(const std::vector<uint8_t>& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.push_back(message);
  arrived_.notify_all();
}

std::vector<std::vector<uint8_t>> CRecordingEndpoint::Received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

// True once count messages are kept, counting from the last Clear; false after twenty seconds.
bool CRecordingEndpoint::WaitFor(size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::seconds(20),
                           [&] { return received_.size() >= count; });
}

void CRecordingEndpoint::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.clear();
}

}  // namespace Drovik::Test
