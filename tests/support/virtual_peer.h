// Far ends for virtual MIDI devices in tests: one that keeps what the host
// sent, and a cable that carries one device's output to another's input.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "midi/driver/virtual_driver.h"

namespace Drovik::Test {

class CRecordingEndpoint : public Efra::MIDI::Driver::IVirtualEndpoint {
 public:
  void OnHostMessage(const std::vector<uint8_t>& message) override;
  std::vector<std::vector<uint8_t>> Received();
  bool WaitFor(size_t count);
  void Clear();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::vector<uint8_t>> received_;
};

// What the host sends to one device arrives at another device's host input,
// as two ports joined by a MIDI cable.
class CCableEndpoint : public Efra::MIDI::Driver::IVirtualEndpoint {
 public:
  explicit CCableEndpoint(std::shared_ptr<Efra::MIDI::Driver::CVirtualDevice> to)
      : to_(std::move(to)) {}
  void OnHostMessage(const std::vector<uint8_t>& message) override { to_->SendToHost(message); }

 private:
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDevice> to_;
};

}  // namespace Drovik::Test
