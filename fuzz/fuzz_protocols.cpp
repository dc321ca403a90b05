/*
 * Builds one long-lived port of device 0x1A with a control-protocol handler registered, for
 * fuzzers to feed frames into. Every handler folds each field it receives into a volatile sum, so
 * each decoded value is actually read.
 */
#include "fuzz/fuzz_protocols.h"

#include "protocol/ctrl/ctrl_base.h"

namespace Drovik::Fuzz {
namespace {

using namespace Haln::Protocol;

// Volatile, so the compiler cannot drop the sums and with them the reads of the fields.
volatile uint32_t sink;

void Touch(uint32_t value) {
  sink = sink + value;
}

class CCtrlSink : public Ctrl::CCtrlBase {
 public:
  using CCtrlBase::CCtrlBase;
  void OnReqSetSerial(const Ctrl::CReqSetSerial& m) override { Touch(m.serial); }
  void OnQryVersionSpec(const Ctrl::CQryVersionSpec& m) override { Touch(m.component); }
  void OnReqBoot(const Ctrl::CReqBoot& m) override { Touch(m.value); }
  void OnReqReboot(const Ctrl::CReqReboot& m) override { Touch(m.mode); }
  void OnQryProtocol(const Ctrl::CQryProtocol&) override {}
  void OnQryVersion(const Ctrl::CQryVersion&) override {}
  void OnAckSetSerial(const Ctrl::CAckSetSerial& m) override { Touch(m.status); }
  void OnRpyVersionSpec(const Ctrl::CRpyVersionSpec& m) override {
    Touch(m.status + m.version + m.build);
  }
  void OnRpyProtocol(const Ctrl::CRpyProtocol& m) override {
    // Asks about every protocol number from 0 to 15, so both lookups run on each index.
    for (uint32_t n = 0; n < 16; ++n) Touch(m.HasProtocol(n) + m.GetVersion(n));
  }
  void OnRpyVersion(const Ctrl::CRpyVersion& m) override {
    Touch(m.info0 + m.info1 + m.info2 + m.mode + m.info3 + m.version + m.build + m.info4);
  }
};

}  // namespace

Efra::Port::CPortMIDI& PortWithProtocols() {
  static Efra::Port::CPortMIDI port(0x1A);
  static CCtrlSink ctrl(&port);
  // Initialising a static runs its lambda only on the first call, so the handler is registered
  // once however often the port is requested.
  static bool registered = [] {
    port.Register(&ctrl);
    return true;
  }();
  (void)registered;
  return port;
}

}  // namespace Drovik::Fuzz
