/*
 * Holds the one driver for the whole program in a function-local slot, guarded by a function-local
 * mutex. CurrentDriver fills an empty slot from the environment on first use, and UseDriver
 * replaces whatever the slot holds.
 */
#include "midi/driver/midi_driver.h"

#include <mutex>

#include "midi/driver/driver_selection.h"

namespace Efra::MIDI::Driver {
namespace {

std::mutex& DriverMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<IDriver>& DriverSlot() {
  static std::shared_ptr<IDriver> driver;
  return driver;
}

}  // namespace

IDriver& CurrentDriver() {
  std::lock_guard<std::mutex> lock(DriverMutex());
  std::shared_ptr<IDriver>& slot = DriverSlot();
  if (!slot) slot = ChooseDriver(EnvironmentApi()).driver;
  return *slot;
}

void UseDriver(std::shared_ptr<IDriver> driver) {
  std::lock_guard<std::mutex> lock(DriverMutex());
  DriverSlot() = std::move(driver);
}

}  // namespace Efra::MIDI::Driver
