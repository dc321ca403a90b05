/*
 * Applies one direction's faults to a message under one lock: possible loss first, then one
 * flipped data bit, then a cut into two pieces. Set reseeds the generator, so the same settings
 * and seed give the same faults again.
 */
#include "midi/driver/link_faults.h"

namespace Efra::MIDI::Driver {

void CLinkFaultInjector::Set(const LinkFaults& faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_ = faults;
  random_.seed(faults.seed);
}

std::chrono::milliseconds CLinkFaultInjector::Delay() {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_.delay;
}

std::vector<std::vector<uint8_t>> CLinkFaultInjector::Apply(std::vector<uint8_t> message) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  // A number is drawn only when a rate is above zero, so the sequence of draws depends on which
  // rates are set.
  if (faults_.dropRate > 0 && chance(random_) < faults_.dropRate) return {};
  // Only data bytes are hit (never F0 or F7), so the corrupted message keeps its
  // framing and reaches the receiver's checks.
  if (faults_.corruptRate > 0 && chance(random_) < faults_.corruptRate && message.size() > 2) {
    // Positions 1 to size-2 skip the first and last bytes. Bits 0 to 6 leave bit 7 alone, so a
    // data byte stays below 0x80.
    std::uniform_int_distribution<size_t> where(1, message.size() - 2);
    std::uniform_int_distribution<int> bit(0, 6);
    message[where(random_)] ^= static_cast<uint8_t>(1u << bit(random_));
  }
  // With splitAt 3, a 5-byte message arrives as 3 bytes then 2; a message of 3 bytes or fewer
  // arrives whole.
  if (faults_.splitAt == 0 || message.size() <= faults_.splitAt) return {std::move(message)};
  std::vector<uint8_t> tail(message.begin() + static_cast<std::ptrdiff_t>(faults_.splitAt),
                            message.end());
  message.resize(faults_.splitAt);
  return {std::move(message), std::move(tail)};
}

}  // namespace Efra::MIDI::Driver
