// Faults a virtual MIDI link can inject into the messages crossing it in one
// direction: loss, a flipped bit, a fixed delay, a message cut in two.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

namespace Efra::MIDI::Driver {

struct LinkFaults {
  double dropRate = 0.0;     // share of messages lost, 0 to 1
  double corruptRate = 0.0;  // share of messages with one data bit flipped
  std::chrono::milliseconds delay{0};
  size_t splitAt = 0;  // a longer message arrives as two pieces cut here; 0: whole
  uint32_t seed = 1;
};

// Applies one direction's faults; safe to call from any thread.
class CLinkFaultInjector {
 public:
  void Set(const LinkFaults& faults);
  std::chrono::milliseconds Delay();
  // The pieces in which a message arrives: none when lost.
  std::vector<std::vector<uint8_t>> Apply(std::vector<uint8_t> message);

 private:
  std::mutex mutex_;
  LinkFaults faults_;
  std::mt19937 random_{1};
};

}  // namespace Efra::MIDI::Driver
