// How the transfer driver stops for good. A file of its own: the hostile-drum
// fuzzer links a faulty stop in its place, to prove that its checks catch a
// driver that hears on and writes on once stopped.
#include "update/it_protocol.h"

// Unregistered, the driver and its client get no reply; with their timers
// stopped, no time-out. Deleting them here could pull an object from under a
// call still running, when the owner stops the driver from inside it.
void CITProtocol::StopTransfer() {
  stopped_ = true;
  reported_ = true;
  StopTimeout();
  port_->Unregister(this);
  if (displayClient_) {
    port_->Unregister(displayClient_.get());
    displayClient_->StopTimeout();
  }
}
