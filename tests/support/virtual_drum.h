// A fixture with the virtual backend in use and one device, "Drum", whose far
// end keeps what the host sends; streams opened here post to one recorder.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "clock/virtual_clock.h"
#include "midi/driver/virtual_driver.h"
#include "midi/midi_stream.h"
#include "tests/support/event_recorder.h"
#include "tests/support/virtual_peer.h"

namespace Drovik::Test {

class VirtualDrumTest : public testing::Test {
 protected:
  static constexpr int kEventId = 7;

  void SetUp() override {
    Efra::MIDI::Driver::UseDriver(driver_);
    drum_ = driver_->AddDevice("Drum", &endpoint_);
  }
  void TearDown() override { Efra::MIDI::Driver::UseDriver(nullptr); }

  std::unique_ptr<Efra::MIDI::CStream> Open(const char* in, const char* out) {
    return Efra::MIDI::CreateStream({in, out}, &recorder_, kEventId);
  }

  std::shared_ptr<Efra::MIDI::Driver::CVirtualDriver> driver_ =
      std::make_shared<Efra::MIDI::Driver::CVirtualDriver>();
  CRecordingEndpoint endpoint_;
  std::shared_ptr<Efra::MIDI::Driver::CVirtualDevice> drum_;
  CEventRecorder recorder_;
};

// The same on a clock the test drives: delays take no time, and a test that
// waits to see that nothing arrives waits on that clock.
class DrivenVirtualDrumTest : public VirtualDrumTest {
 protected:
  Clock::CVirtualClock clock_;
  const Clock::CUseClock useClock_{clock_};
};

}  // namespace Drovik::Test
