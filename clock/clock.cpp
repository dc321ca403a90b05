/*
 * Tracks which clock is in force and which driven clocks still exist. CUseClock swaps a clock into
 * one atomic pointer and restores the one it found, and Current falls back to the monotonic clock
 * while none is set. Born and Gone keep a mutex-guarded list that Alive searches.
 */
#include "clock/clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "clock/monotonic_clock.h"

namespace Drovik::Clock {
namespace {

std::atomic<IClock*> inForce{nullptr};

struct Registry {
  std::mutex mutex;
  std::vector<const IClock*> alive;
};

Registry& Clocks() {
  static Registry registry;
  return registry;
}

}  // namespace

IClock& Current() {
  IClock* clock = inForce.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : Monotonic();
}

IClock* DrivenClock() {
  IClock& clock = Current();
  return clock.Driven() ? &clock : nullptr;
}

Time Now() {
  return Current().Now();
}

void Pause(Duration duration) {
  Current().Pause(duration);
}

bool Alive(const IClock* clock) {
  // The monotonic clock is never destroyed, so it needs no entry.
  if (clock == &Monotonic()) return true;
  Registry& registry = Clocks();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return std::find(registry.alive.begin(), registry.alive.end(), clock) != registry.alive.end();
}

void Born(const IClock* clock) {
  Registry& registry = Clocks();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.alive.push_back(clock);
}

void Gone(const IClock* clock) {
  Registry& registry = Clocks();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto at = std::find(registry.alive.begin(), registry.alive.end(), clock);
  if (at != registry.alive.end()) registry.alive.erase(at);
}

CUseClock::CUseClock(IClock& clock) : found_(inForce.exchange(&clock)) {}

// Restores only what this one found, so nested CUseClocks must end in reverse order.
CUseClock::~CUseClock() {
  inForce.store(found_);
}

}  // namespace Drovik::Clock
